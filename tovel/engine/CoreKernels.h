#pragma once

#include "ChannelState.h"
#include "ControlMapping.h"

namespace tovel
{
class OpticalCompressorCore;

// The compressor model's per-sample work over chunks of a block, in loops of one stage
// each: the recursions (filters, envelopes, generators) run in short scalar loops, the
// formulas between them four samples at a time. Each computes exactly what the
// per-sample functions (detectorSample, audioPathSample) compute sample by sample.
namespace kernels
{
    inline constexpr int chunkLength = 64;

    // detectorSample for m samples (at most chunkLength) of one channel: the targets.
    void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& s, const BlockCoefficients& b,
                      float* targets, int m) noexcept;

    // audioPathSample for m samples of one channel, then the dry/wet mix unless wetOnly.
    // gr and g are the cell's gain reduction and gain per sample; cellGr the gain reduction
    // of the channel's own cell per sample (the treble term's Limit-mode share). `out` may
    // be `x`.
    void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& s, const BlockCoefficients& b,
                      const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept;
} // namespace kernels
} // namespace tovel
