// The expander's kernels exist for the baseline instruction set and for AVX2; on a CPU
// that runs both, they must give the same bits (the AVX2 file is built without fused
// multiply-adds).

#include "engine/ExpanderKernels.h"
#include "engine/SidechainBiquad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using namespace pelmar;

// Compares bit patterns: unlike ==, it tells -0 from +0 and counts identical NaNs as equal.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// Everything one run of the kernels keeps between chunks.
struct KernelRun
{
    // Two high-pass sections at 120 Hz and two low-pass sections at 6 kHz, designed for the 48 kHz
    // the test runs at. Each run owns its filters, so the two kernel sets never share filter
    // state.
    SidechainBiquad bank[4];
    float envelope = 0.0f, smoothedGainDb = 0.0f, minimumGainDb = 0.0f;
    // The line length is also the modulus that writeIndex wraps by.
    std::vector<float> line = std::vector<float> (2048, 0.0f);
    int writeIndex = 0;
    float inputPeak = 0.0f, outputPeak = 0.0f;

    KernelRun()
    {
        designHighPass (bank[0], 48000.0, 120.0f);
        designHighPass (bank[1], 48000.0, 120.0f);
        designLowPass (bank[2], 48000.0, 6000.0f);
        designLowPass (bank[3], 48000.0, 6000.0f);
    }
};

TEST (PelmarKernelSets, Avx2GivesTheBitsOfTheBaseline)
{
#if defined(__x86_64__) || defined(_M_X64)
    // The CPU feature data must be initialised before the query. When AVX2 is absent the test
    // skips, so the AVX2 kernels are never called.
    __builtin_cpu_init();
    if (! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "this CPU has no AVX2";
#else
    GTEST_SKIP() << "no AVX2 kernels on this target";
#endif

    // Bursts of noise at changing levels in two detector channels, so the gate opens,
    // closes and every branch of the gain path runs.
    const int length = 48000;
    std::vector<float> left (length), right (length);
    std::uint32_t noise = 12345u;
    for (int i = 0; i < length; ++i)
    {
        // A fixed seed makes the input the same on every execution and for both kernel sets.
        noise = noise * 1664525u + 1013904223u;
        // The level changes every 12000 samples, cycling through 0.0005, 0.5 and 0.05, then quiet
        // again from sample 36000.
        const float level = (i / 12000) % 3 == 0 ? 0.0005f : ((i / 12000) % 3 == 1 ? 0.5f : 0.05f);
        // noise >> 8 is below 2^24, so dividing by 8388608 and subtracting 1 gives a value in [-1,
        // 1).
        left[static_cast<size_t> (i)] = level * (static_cast<float> (noise >> 8) / 8388608.0f - 1.0f);
        // The right channel follows the left at 0.7 plus a small sawtooth that repeats every 50
        // samples.
        right[static_cast<size_t> (i)] = 0.7f * left[static_cast<size_t> (i)] + 0.01f * static_cast<float> ((i % 50) - 25) / 25.0f;
    }

    const float* detector[2] = { left.data(), right.data() };
    const auto coefficients = makeGainPathCoefficients (48000.0, 0.12f);

    for (const bool ducking : { false, true })
    for (const auto routing : { OutputRouting::wet, OutputRouting::listen })
    {
        SCOPED_TRACE (std::string (ducking ? "ducking" : "expanding") + (routing == OutputRouting::listen ? ", listen" : ""));
        GainPathSettings settings;
        settings.thresholdDb = -30.0f;
        settings.rangeDb = 40.0f;
        settings.ducking = ducking;

        // Fresh runs for each mode pair, so no state carries over from the previous combination.
        KernelRun runs[2];
        const kernels::KernelSet sets[2] = {
            { "baseline", &kernels::baseline::runDetectorKernel, &kernels::baseline::runChannelKernel },
            { "avx2", &kernels::avx2::runDetectorKernel, &kernels::avx2::runChannelKernel },
        };
        std::vector<float> outputs[2] = { std::vector<float> (length), std::vector<float> (length) };

        for (int r = 0; r < 2; ++r)
        {
            auto& run = runs[r];
            // Built once per run, outside the chunk loop, so the detector state carries from one
            // chunk to the next.
            DetectorState state { { &run.bank[0], &run.bank[1], &run.bank[2], &run.bank[3] }, run.envelope, run.smoothedGainDb,
                                  run.minimumGainDb };
            DetectorChunk chunk;

            for (int start = 0; start < length; start += kernelChunkLength)
            {
                // The last chunk is shorter when the length is not a multiple of the chunk length.
                const int m = std::min (kernelChunkLength, length - start);
                sets[r].runDetectorKernel (state, detector, 2, start, m, settings, coefficients, 0.9f,
                                           routing == OutputRouting::listen, chunk);

                // Rebuilt each chunk from the run's fields; the write index is advanced by hand
                // after the kernel.
                ChannelState channel { run.line.data(), static_cast<int> (run.line.size()), run.writeIndex, 480, run.inputPeak,
                                       run.outputPeak };
                sets[r].runChannelKernel (routing, channel, left.data() + start, outputs[r].data() + start, chunk.wetGains,
                                          chunk.filtered[0], m);
                // The index wraps, for example 2040 + 16 → 8 with the 2048-sample line.
                run.writeIndex = (run.writeIndex + m) % static_cast<int> (run.line.size());
            }
        }

        // Stops at the first sample whose bits differ and prints both values.
        for (int i = 0; i < length; ++i)
            ASSERT_TRUE (sameBits (outputs[0][static_cast<size_t> (i)], outputs[1][static_cast<size_t> (i)]))
                << "sample " << i << ": " << outputs[0][static_cast<size_t> (i)] << " vs " << outputs[1][static_cast<size_t> (i)];

        // The comparison saw a working expander: the gain moved by more than 3 dB, and
        // something came out.
        float loudest = 0.0f;
        for (const float y : outputs[0])
            loudest = std::max (loudest, std::abs (y));
        EXPECT_GT (loudest, 0.001f);
        // A minimum gain below -3 dB shows the gain path actually reduced, so the match is not
        // between two idle paths.
        EXPECT_LT (runs[0].minimumGainDb, -3.0f);

        // The state left after the run must match bit for bit too, not only the output samples.
        EXPECT_TRUE (sameBits (runs[0].smoothedGainDb, runs[1].smoothedGainDb));
        EXPECT_TRUE (sameBits (runs[0].inputPeak, runs[1].inputPeak));
        EXPECT_TRUE (sameBits (runs[0].outputPeak, runs[1].outputPeak));
    }
}
} // namespace
