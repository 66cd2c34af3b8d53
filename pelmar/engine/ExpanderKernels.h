#pragma once

#include "ExpanderGainPath.h"
#include "SidechainBiquad.h"

namespace pelmar
{
// The per-sample loops of the expander's processBlock, over chunks of at most this many
// samples; the processor keeps the state and decides what runs.
inline constexpr int kernelChunkLength = 128;

// What the detector leaves for the audio of a chunk: the wet gain of every sample, and
// with listen on the filtered detector channels.
struct DetectorChunk
{
    float wetGains[kernelChunkLength];
    float filtered[sidechainChannelSlots][kernelChunkLength];
};

// The detector's state, carried from chunk to chunk.
struct DetectorState
{
    SidechainBiquad* bank[4]; // high-pass A, high-pass B, low-pass A, low-pass B
    float& envelope;
    float& smoothedGainDb;
    float& blockMinimumGainDb;
};

// The detector over samples start .. start + m - 1 (m at most kernelChunkLength) of
// nDet (at most eight) detector channels: the filter bank, the peak across channels and
// the gain path. Fills chunk.wetGains with output gain times expander gain, and
// chunk.filtered when `keepFiltered` is set.
void runDetectorKernel (DetectorState& state, const float* const* detector, int nDet, int start, int m,
                        const GainPathSettings& settings, const GainPathCoefficients& coefficients,
                        float outputGain, bool keepFiltered, DetectorChunk& chunk) noexcept;

// How a block forms the main output: the delayed signal times the expander's gain, the
// filtered detector (listen), or the input itself (bypass).
enum class OutputRouting
{
    wet,
    listen,
    bypass
};

// One channel's delay line and its share of the peaks of a block.
struct ChannelState
{
    float* line;         // nullptr: the channel passes through undelayed and stores nothing
    int lineLength;
    int writeIndex;      // where the chunk's first sample goes
    int delaySamples;
    float& inputPeak;
    float& outputPeak;
};

// One channel's m samples: stores them in the delay line and writes the routed output.
// `listenSource` is the filtered detector channel this channel hears with listen on.
void runChannelKernel (OutputRouting routing, ChannelState& channel, const float* in, float* out,
                       const float* wetGains, const float* listenSource, int m) noexcept;

// The two kernels above exist once per instruction set: for every x86-64 CPU (baseline,
// SSE2) and for CPUs with AVX2 (no fused multiply-adds, so both give the same bits). The
// set is chosen once, when the plug-in's code is loaded: the widest the CPU runs, unless
// the environment variable BRASK_KERNELS says "baseline".
namespace kernels
{
    struct KernelSet
    {
        const char* name;
        void (*runDetectorKernel) (DetectorState& state, const float* const* detector, int nDet, int start, int m,
                                   const GainPathSettings& settings, const GainPathCoefficients& coefficients,
                                   float outputGain, bool keepFiltered, DetectorChunk& chunk) noexcept;
        void (*runChannelKernel) (OutputRouting routing, ChannelState& channel, const float* in, float* out,
                                  const float* wetGains, const float* listenSource, int m) noexcept;
    };

    // The set the kernels above run.
    const KernelSet& activeKernels() noexcept;

#define PELMAR_DECLARE_KERNELS(isa)                                                                                          \
    namespace isa                                                                                                            \
    {                                                                                                                        \
        void runDetectorKernel (DetectorState& state, const float* const* detector, int nDet, int start, int m,             \
                                const GainPathSettings& settings, const GainPathCoefficients& coefficients,                 \
                                float outputGain, bool keepFiltered, DetectorChunk& chunk) noexcept;                        \
        void runChannelKernel (OutputRouting routing, ChannelState& channel, const float* in, float* out,                   \
                               const float* wetGains, const float* listenSource, int m) noexcept;                           \
    }

    PELMAR_DECLARE_KERNELS (baseline)
    PELMAR_DECLARE_KERNELS (avx2)
#undef PELMAR_DECLARE_KERNELS
} // namespace kernels
} // namespace pelmar
