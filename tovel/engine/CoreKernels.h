#pragma once

#include "ChannelState.h"
#include "ControlMapping.h"

namespace tovel
{
class OpticalCompressorCore;

// The compressor model's per-sample work over chunks of a block, in loops of one stage
// each: the recursions (filters, envelopes, generators) run in short scalar loops, the
// formulas between them several samples at a time. Each computes what the per-sample
// functions (detectorSample, audioPathSample) compute sample by sample.
//
// The kernels exist once per instruction set, and each core picks one set when it is
// made (never while it processes):
// - baseline: what every x86-64 CPU has (SSE2), four samples at a time; bit for bit the
//   per-sample functions.
// - avx2: eight samples at a time. The detector is again bit for bit the per-sample one;
//   the colouration path also uses fused multiply-adds, which round once where the
//   per-sample path rounds twice, so its output differs in the last bits (well inside
//   1e-5 of the per-sample path).
// Setting the environment variable BRASK_KERNELS to "baseline" makes every core made
// afterwards take the baseline set, so both sets can be tested on one machine.
namespace kernels
{
    inline constexpr int chunkLength = 64;

    enum class KernelVariant
    {
        baseline,
        avx2
    };

    // detectorSample for m samples (at most chunkLength) of one channel: the targets.
    using DetectChunk = void (*) (const OpticalCompressorCore& core, const float* x, ChannelState& s, const BlockCoefficients& b,
                                  float* targets, int m) noexcept;

    // detectorSample for m frames of two channels (x, states and targets hold left and
    // right), whose recursions run side by side.
    using DetectStereoChunk = void (*) (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states,
                                        const BlockCoefficients& b, float* const* targets, int m) noexcept;

    // gainFromTable for m gain reductions.
    using GainsFromTable = void (*) (const OpticalCompressorCore& core, const float* gr, float* g, int m) noexcept;

    // audioPathSample for m samples of one channel, then the dry/wet mix unless wetOnly.
    // gr and g are the cell's gain reduction and gain per sample; cellGr the gain reduction
    // of the channel's own cell per sample (the treble term's Limit-mode share). `out` may
    // be `x`.
    using ColourChunk = void (*) (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& s,
                                  const BlockCoefficients& b, const float* gr, const float* g, const float* cellGr, int m,
                                  bool wetOnly, float mix) noexcept;

    // audioPathSample for m frames of both channels of the linked stereo path (x, out and
    // states hold left and right), then the dry/wet mix unless wetOnly; the channels' own
    // cells are at rest. The recursions of both channels run side by side.
    using ColourStereoChunk = void (*) (const OpticalCompressorCore& core, const float* const* x, float* const* out,
                                        ChannelState* const* states, const BlockCoefficients& b, const float* gr,
                                        const float* g, int m, bool wetOnly, float mix) noexcept;

    struct KernelSet
    {
        KernelVariant variant;
        const char* name;
        DetectChunk detectChunk;
        DetectStereoChunk detectStereoChunk;
        GainsFromTable gainsFromTable;
        ColourChunk colourChunk;
        ColourStereoChunk colourStereoChunk;
    };

    // Whether this CPU (and its operating system) runs a variant.
    bool variantSupported (KernelVariant variant) noexcept;

    // A variant's kernels; the baseline ones when this CPU cannot run the variant.
    const KernelSet& kernelSet (KernelVariant variant) noexcept;

    // The widest set this CPU runs, unless BRASK_KERNELS says "baseline". Reads the
    // environment: call it where a core is made, not from the audio thread.
    const KernelSet& preferredKernels() noexcept;

    // The chunk functions of the core's kernel set.
    void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& s, const BlockCoefficients& b,
                      float* targets, int m) noexcept;
    void detectStereoChunk (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states,
                            const BlockCoefficients& b, float* const* targets, int m) noexcept;
    void gainsFromTable (const OpticalCompressorCore& core, const float* gr, float* g, int m) noexcept;
    void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& s, const BlockCoefficients& b,
                      const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept;
    void colourStereoChunk (const OpticalCompressorCore& core, const float* const* x, float* const* out, ChannelState* const* states,
                            const BlockCoefficients& b, const float* gr, const float* g, int m, bool wetOnly, float mix) noexcept;

    // Each variant's own functions (CoreKernelsBaseline.cpp; DetectKernelAvx2.cpp and
    // ColourKernelAvx2.cpp, whose floating-point modes differ and so their namespaces).
    namespace baseline
    {
        void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& s, const BlockCoefficients& b,
                          float* targets, int m) noexcept;
        void detectStereoChunk (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states,
                                const BlockCoefficients& b, float* const* targets, int m) noexcept;
        void gainsFromTable (const OpticalCompressorCore& core, const float* gr, float* g, int m) noexcept;
        void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& s, const BlockCoefficients& b,
                          const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept;
        void colourStereoChunk (const OpticalCompressorCore& core, const float* const* x, float* const* out, ChannelState* const* states,
                                const BlockCoefficients& b, const float* gr, const float* g, int m, bool wetOnly, float mix) noexcept;
    } // namespace baseline

    namespace avx2
    {
        void detectChunk (const OpticalCompressorCore& core, const float* x, ChannelState& s, const BlockCoefficients& b,
                          float* targets, int m) noexcept;
        void detectStereoChunk (const OpticalCompressorCore& core, const float* const* x, ChannelState* const* states,
                                const BlockCoefficients& b, float* const* targets, int m) noexcept;
        void gainsFromTable (const OpticalCompressorCore& core, const float* gr, float* g, int m) noexcept;
    } // namespace avx2

    namespace avx2fma
    {
        void colourChunk (const OpticalCompressorCore& core, const float* x, float* out, ChannelState& s, const BlockCoefficients& b,
                          const float* gr, const float* g, const float* cellGr, int m, bool wetOnly, float mix) noexcept;
        void colourStereoChunk (const OpticalCompressorCore& core, const float* const* x, float* const* out, ChannelState* const* states,
                                const BlockCoefficients& b, const float* gr, const float* g, int m, bool wetOnly, float mix) noexcept;
    } // namespace avx2fma
} // namespace kernels
} // namespace tovel
