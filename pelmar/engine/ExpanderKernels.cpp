#include "ExpanderKernels.h"

#include "FastDecibels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// This file is compiled with -fno-trapping-math (see CMakeLists.txt): it changes no value,
// it lets the compiler compute both sides of a comparison and select, which is what
// vectorises the conversion loops below.

namespace pelmar
{
namespace
{
// The detector for N channels: each channel's filter states are held in locals for the
// chunk, so they stay in registers and the channels pair up.
template <int N, bool keepFiltered>
void runDetector (DetectorState& state, const float* const* detector, int start, int m, const GainPathSettings settings,
                  const GainPathCoefficients coefficients, float outputGain, DetectorChunk& chunk) noexcept
{
    constexpr int slots = N > 0 ? N : 1;
    float b0[4], b1[4], b2[4], a1[4], a2[4];
    float state1[4][slots], state2[4][slots];

    for (int q = 0; q < 4; ++q)
    {
        const auto& section = *state.bank[q];
        b0[q] = section.b0;
        b1[q] = section.b1;
        b2[q] = section.b2;
        a1[q] = section.a1;
        a2[q] = section.a2;

        for (int j = 0; j < N; ++j)
        {
            state1[q][j] = section.state1[j];
            state2[q][j] = section.state2[j];
        }
    }

    // The filter bank and the detector peak, in a loop that calls nothing.
    float peaks[kernelChunkLength];

    for (int i = 0; i < m; ++i)
    {
        float detectorPeak = 0.0f;

        for (int j = 0; j < N; ++j)
        {
            // The cascade in bank order, transposed direct form II.
            float x = detector[j][start + i];

            for (int q = 0; q < 4; ++q)
            {
                const float y = b0[q] * x + state1[q][j];
                state1[q][j] = b1[q] * x - a1[q] * y + state2[q][j];
                state2[q][j] = b2[q] * x - a2[q] * y;
                x = y;
            }

            if constexpr (keepFiltered)
                chunk.filtered[j][i] = x;

            const float magnitude = std::abs (x);
            detectorPeak = magnitude > detectorPeak ? magnitude : detectorPeak;
        }

        peaks[i] = detectorPeak;
    }

    for (int q = 0; q < 4; ++q)
    {
        for (int j = 0; j < N; ++j)
        {
            state.bank[q]->state1[j] = state1[q][j];
            state.bank[q]->state2[j] = state2[q][j];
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
            if (! (levels[i] <= 3.0e38f) || std::abs (targets[i] - settings.thresholdDb) < 0.001f)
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

// Four floats, for the loops that work on four samples at once. Lane-wise operations are
// the same IEEE operations as on single floats, so the results are the same bit for bit.
using Float4 = float __attribute__ ((vector_size (16)));

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

// The largest magnitude among x[0 .. m - 1] and `peak`, ignoring NaN as a comparison
// "greater than" does; the order of the comparisons does not change a maximum.
float peakMagnitude (const float* x, int m, float peak) noexcept
{
    Float4 acc = { peak, peak, peak, peak };
    int i = 0;

    for (; i + 4 <= m; i += 4)
    {
        const Float4 v = load4 (x + i);
        const Float4 magnitude = v < 0.0f ? -v : v;
        acc = magnitude > acc ? magnitude : acc;
    }

    for (int lane = 0; lane < 4; ++lane)
        peak = acc[lane] > peak ? acc[lane] : peak;

    for (; i < m; ++i)
    {
        const float magnitude = std::abs (x[i]);
        peak = magnitude > peak ? magnitude : peak;
    }

    return peak;
}

// Copies m samples into / out of the circular line from position `index`, in at most two
// straight runs.
void writeLine (float* line, int length, int index, const float* x, int m) noexcept
{
    const int first = std::min (m, length - index);
    std::copy (x, x + first, line + index);
    std::copy (x + first, x + m, line);
}

void readLine (const float* line, int length, int index, float* y, int m) noexcept
{
    const int first = std::min (m, length - index);
    std::copy (line + index, line + index + first, y);
    std::copy (line, line + (m - first), y + first);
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

        std::copy (x, x + m, aligned);
        return;
    }

    const int d = std::max (0, std::min (length - 1, channel.delaySamples));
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
                std::copy (in, in + m, out);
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
} // namespace pelmar
