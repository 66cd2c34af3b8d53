// The expander's per-sample loops, compiled once per instruction set: the including
// source names the set (PELMAR_KERNEL_ISA) first.

#include "ExpanderKernels.h"

#include "FastDecibels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// This file is compiled with -fno-trapping-math (see CMakeLists.txt): it changes no value,
// it lets the compiler compute both sides of a comparison and select, which is what
// vectorises the conversion loops below.

namespace pelmar::kernels::PELMAR_KERNEL_ISA
{
namespace
{
// The detector for N channels: each channel's filter states are held in locals for the
// chunk, so they stay in registers and the channels pair up.
// Four floats, for the loops that work on four values at once. Lane-wise operations are
// the same IEEE operations as on single floats, so the results are the same bit for bit.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = int __attribute__ ((vector_size (16)));

// std::abs, std::min, std::max and std::copy, as this set's own functions (see
// KernelIsa.h).
inline float magnitudeOf (float x) noexcept { return __builtin_fabsf (x); }
inline int smaller (int a, int b) noexcept { return b < a ? b : a; }
inline int larger (int a, int b) noexcept { return a < b ? b : a; }

inline void copySamples (const float* from, int count, float* to) noexcept
{
    if (count > 0)
        std::memmove (to, from, static_cast<std::size_t> (count) * sizeof (float));
}

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// The four sections of the filter bank for one detector channel, as a wavefront: lane q
// holds section q, and at step t section q works on sample t - q, taking the output
// section q - 1 gave one step earlier. Each lane computes exactly what the section
// computes sample by sample, but the four sections advance together.
struct CascadeWavefront
{
    Float4 state1, state2;
    Float4 input; // the samples entering each section at this step

    // One step; `fresh` is the sample entering section 0 at the next step. Returns the
    // sections' outputs of this step (lane 3 is the cascade's output for sample t - 3).
    template <bool masked>
    Float4 step (const Float4& b0, const Float4& b1, const Float4& b2, const Float4& a1, const Float4& a2,
                 float fresh, const Int4& active) noexcept
    {
        const Float4 x = input;
        const Float4 y = b0 * x + state1;
        const Float4 nextState1 = b1 * x - a1 * y + state2;
        const Float4 nextState2 = b2 * x - a2 * y;

        if constexpr (masked)
        {
            // Sections with no sample at this step (filling and draining the wavefront)
            // keep their states.
            state1 = active != 0 ? nextState1 : state1;
            state2 = active != 0 ? nextState2 : state2;
        }
        else
        {
            state1 = nextState1;
            state2 = nextState2;
        }

        const Float4 entering = { fresh, 0.0f, 0.0f, 0.0f };
        input = __builtin_shufflevector (y, entering, 4, 0, 1, 2);
        return y;
    }
};

template <int N, bool keepFiltered>
void runDetector (DetectorState& state, const float* const* detector, int start, int m, const GainPathSettings settings,
                  const GainPathCoefficients coefficients, float outputGain, DetectorChunk& chunk) noexcept
{
    float peaks[kernelChunkLength];

    if constexpr (N == 0)
    {
        // No detector channel: the detector hears silence.
        for (int i = 0; i < m; ++i)
            peaks[i] = 0.0f;
    }
    else
    {
        const auto& bank = state.bank;
        const Float4 b0 = { bank[0]->b0, bank[1]->b0, bank[2]->b0, bank[3]->b0 };
        const Float4 b1 = { bank[0]->b1, bank[1]->b1, bank[2]->b1, bank[3]->b1 };
        const Float4 b2 = { bank[0]->b2, bank[1]->b2, bank[2]->b2, bank[3]->b2 };
        const Float4 a1 = { bank[0]->a1, bank[1]->a1, bank[2]->a1, bank[3]->a1 };
        const Float4 a2 = { bank[0]->a2, bank[1]->a2, bank[2]->a2, bank[3]->a2 };

        CascadeWavefront wave[N];
        for (int j = 0; j < N; ++j)
        {
            wave[j].state1 = Float4 { bank[0]->state1[j], bank[1]->state1[j], bank[2]->state1[j], bank[3]->state1[j] };
            wave[j].state2 = Float4 { bank[0]->state2[j], bank[1]->state2[j], bank[2]->state2[j], bank[3]->state2[j] };
            wave[j].input = Float4 { detector[j][start], 0.0f, 0.0f, 0.0f };
        }

        const Int4 lanes = { 0, 1, 2, 3 };

        // m + 3 steps: sample i leaves the cascade at step i + 3, where its peak across the
        // channels is taken as sample by sample.
        const auto runStep = [&] (auto masked, int t)
        {
            const Int4 active = (t - lanes >= 0) & (t - lanes < m);
            float detectorPeak = 0.0f;

            for (int j = 0; j < N; ++j)
            {
                const float fresh = t + 1 < m ? detector[j][start + t + 1] : 0.0f;
                const Float4 y = wave[j].template step<decltype (masked)::value> (b0, b1, b2, a1, a2, fresh, active);

                if (t >= 3)
                {
                    const float x = y[3];

                    if constexpr (keepFiltered)
                        chunk.filtered[j][t - 3] = x;

                    const float magnitude = magnitudeOf (x);
                    detectorPeak = magnitude > detectorPeak ? magnitude : detectorPeak;
                }
            }

            if (t >= 3)
                peaks[t - 3] = detectorPeak;
        };

        const int steps = m + 3;
        int t = 0;

        for (; t < smaller (3, steps); ++t)
            runStep (std::true_type {}, t);

        for (; t < m; ++t)
            runStep (std::false_type {}, t);

        for (; t < steps; ++t)
            runStep (std::true_type {}, t);

        for (int j = 0; j < N; ++j)
        {
            for (int q = 0; q < 4; ++q)
            {
                bank[q]->state1[j] = wave[j].state1[q];
                bank[q]->state2[j] = wave[j].state2[q];
            }
        }
    }

    // The gain path in stages, each a loop of its own: the envelope, its level in dB, the
    // gain computer, the smoother and the linear gain. The two recursions (envelope and
    // smoother) are short loops; the conversions between them vectorise.
    float levels[kernelChunkLength];
    float targets[kernelChunkLength];
    float env = state.envelope;

    for (int i = 0; i < m; ++i)
    {
        advanceDetectorEnvelope (env, peaks[i], coefficients);
        levels[i] = env;
    }

    state.envelope = env;

    if (settings.bypass)
    {
        // The target is 0 dB whatever the level.
        for (int i = 0; i < m; ++i)
            targets[i] = 0.0f;
    }
    else
    {
        for (int i = 0; i < m; ++i)
            targets[i] = fastLevelToDecibels (levels[i]);

        // At the threshold the gain computer steps: within a thousandth of a dB of it, and
        // for levels that are not finite, the library's own value decides the side.
        for (int i = 0; i < m; ++i)
            if (! (levels[i] <= 3.0e38f) || magnitudeOf (targets[i] - settings.thresholdDb) < 0.001f)
                targets[i] = levelToDecibels (levels[i]);

        for (int i = 0; i < m; ++i)
            targets[i] = computeExpanderGainDb (settings.thresholdDb, settings.rangeDb, targets[i], settings.ducking);
    }

    float gainDb = state.smoothedGainDb;
    float minimumGainDb = state.blockMinimumGainDb;

    for (int i = 0; i < m; ++i)
    {
        advanceGainSmoother (gainDb, targets[i], coefficients);
        minimumGainDb = gainDb < minimumGainDb ? gainDb : minimumGainDb;
        chunk.wetGains[i] = gainDb;
    }

    state.smoothedGainDb = gainDb;
    state.blockMinimumGainDb = minimumGainDb;

    for (int i = 0; i < m; ++i)
        chunk.wetGains[i] = outputGain * fastDecibelsToLevel (chunk.wetGains[i]);
}

// The largest magnitude among x[0 .. m - 1] and `peak`, compared as the bit patterns of
// the magnitudes: for finite values that is the order of the values themselves, and
// infinity and NaN come out on top, so a block that holds either has a peak that is not
// finite. The order of the comparisons does not change a maximum.
inline std::int32_t magnitudeBits (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits & 0x7fffffff;
}

float peakMagnitude (const float* x, int m, float peak) noexcept
{
    const std::int32_t start = magnitudeBits (peak);
    Int4 acc = { start, start, start, start };
    int i = 0;

    for (; i + 4 <= m; i += 4)
    {
        Int4 v;
        std::memcpy (&v, x + i, sizeof v);
        v &= 0x7fffffff;
        acc = v > acc ? v : acc;
    }

    std::int32_t best = start;

    for (int lane = 0; lane < 4; ++lane)
        best = acc[lane] > best ? acc[lane] : best;

    for (; i < m; ++i)
    {
        const std::int32_t v = magnitudeBits (x[i]);
        best = v > best ? v : best;
    }

    float result;
    std::memcpy (&result, &best, sizeof result);
    return result;
}

// Copies m samples into / out of the circular line from position `index`, in at most two
// straight runs.
void writeLine (float* line, int length, int index, const float* x, int m) noexcept
{
    const int first = smaller (m, length - index);
    copySamples (x, first, line + index);
    copySamples (x + first, m - first, line);
}

void readLine (const float* line, int length, int index, float* y, int m) noexcept
{
    const int first = smaller (m, length - index);
    copySamples (line + index, first, y);
    copySamples (line, m - first, y + first);
}

// The delay line of one channel for m samples: stores x and fills `aligned` with the
// samples of delaySamples earlier, exactly as storing and reading sample by sample does.
void runDelayLine (const ChannelState& channel, const float* x, float* aligned, int m) noexcept
{
    const int length = channel.lineLength;
    const int w = channel.writeIndex;

    if (channel.line == nullptr || (channel.delaySamples < 1 && m <= length))
    {
        if (channel.line != nullptr)
            writeLine (channel.line, length, w, x, m);

        copySamples (x, m, aligned);
        return;
    }

    const int d = larger (0, smaller (length - 1, channel.delaySamples));
    const int r = w - d < 0 ? w - d + length : w - d;

    // Sample by sample, each read sees the writes before it. A read of this chunk's own
    // samples (d < m) needs the writes first; a slot this chunk overwrites before reading
    // it (length - d < m) needs the reads first. Lines too short for either order to be
    // safe go sample by sample.
    if (length - d >= m)
    {
        writeLine (channel.line, length, w, x, m);
        readLine (channel.line, length, r, aligned, m);
    }
    else if (d >= m)
    {
        readLine (channel.line, length, r, aligned, m);
        writeLine (channel.line, length, w, x, m);
    }
    else
    {
        int writeIndex = w;
        for (int i = 0; i < m; ++i)
        {
            channel.line[writeIndex] = x[i];
            const int readIndex = writeIndex - d;
            aligned[i] = channel.delaySamples < 1 ? x[i] : channel.line[readIndex < 0 ? readIndex + length : readIndex];
            writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
        }
    }
}
} // namespace

void runDetectorKernel (DetectorState& state, const float* const* detector, int nDet, int start, int m,
                        const GainPathSettings& settings, const GainPathCoefficients& coefficients,
                        float outputGain, bool keepFiltered, DetectorChunk& chunk) noexcept
{
#define PELMAR_RUN_DETECTOR(N)                                                                             \
    (keepFiltered ? runDetector<N, true> (state, detector, start, m, settings, coefficients, outputGain, chunk) \
                  : runDetector<N, false> (state, detector, start, m, settings, coefficients, outputGain, chunk))

    switch (nDet)
    {
        case 0:  PELMAR_RUN_DETECTOR (0); break;
        case 1:  PELMAR_RUN_DETECTOR (1); break;
        case 2:  PELMAR_RUN_DETECTOR (2); break;
        case 3:  PELMAR_RUN_DETECTOR (3); break;
        case 4:  PELMAR_RUN_DETECTOR (4); break;
        case 5:  PELMAR_RUN_DETECTOR (5); break;
        case 6:  PELMAR_RUN_DETECTOR (6); break;
        case 7:  PELMAR_RUN_DETECTOR (7); break;
        default: PELMAR_RUN_DETECTOR (8); break;
    }

#undef PELMAR_RUN_DETECTOR
}

void runChannelKernel (OutputRouting routing, ChannelState& channel, const float* in, float* out,
                       const float* wetGains, const float* listenSource, int m) noexcept
{
    constexpr float listenLevel = 0.75f; // the level at which listen carries the filtered detector

    // Input and output may be the same samples: everything that reads the input does so
    // before the output is written.
    float aligned[kernelChunkLength];
    runDelayLine (channel, in, aligned, m);
    channel.inputPeak = peakMagnitude (in, m, channel.inputPeak);

    switch (routing)
    {
        case OutputRouting::bypass:
            if (out != in)
                copySamples (in, m, out);
            break;

        case OutputRouting::listen:
            for (int i = 0; i < m; ++i)
                out[i] = listenSource[i] * listenLevel;
            break;

        case OutputRouting::wet:
            for (int i = 0; i < m; ++i)
                out[i] = aligned[i] * wetGains[i];
            break;
    }

    channel.outputPeak = peakMagnitude (out, m, channel.outputPeak);
}
} // namespace pelmar::kernels::PELMAR_KERNEL_ISA
