// The block kernels compute what the per-sample path computes: formula by formula, four
// and eight lanes against single samples, and the whole core against a sample-by-sample
// run, for every kernel set this CPU runs.

#include "EngineTestSignals.h"
#include "ProgramMaterial.h"

#include "engine/ColourationFormulas.h"
#include "engine/ColourationPath.h"
#include "engine/Detector.h"
#include "engine/DetectorFormulas.h"
#include "engine/OpticalCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

namespace
{
using namespace tovel;
using namespace tovel::colouration;
using tovel::testing::controlsFor;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// A vector's lanes against the scalar results, bit for bit.
template <typename V, typename OneLane>
void expectLanesMatch (const char* what, const V& out, OneLane&& scalar, const float* inputs)
{
    for (int lane = 0; lane < lanesOf<V>; ++lane)
        EXPECT_TRUE (sameBits (out[lane], scalar (lane))) << what << " lane " << lane << " input " << inputs[lane] << ": "
                                                          << out[lane] << " vs " << scalar (lane);
}

// Sets (or with nullptr removes) an environment variable.
void setEnvironment (const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s (name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        ::setenv (name, value, 1);
    else
        ::unsetenv (name);
#endif
}

// The kernel sets this CPU runs.
std::vector<kernels::KernelVariant> runnableVariants()
{
    std::vector<kernels::KernelVariant> variants { kernels::KernelVariant::baseline };
    if (kernels::variantSupported (kernels::KernelVariant::avx2))
        variants.push_back (kernels::KernelVariant::avx2);
    return variants;
}

template <typename V>
void expectEveryFormulaMatchesSingleSamples()
{
    constexpr int lanes = lanesOf<V>;
    OpticalCompressorCore core;
    core.prepareCore (48000.0, 2);

    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (const auto& controls : { controlsFor (30, 50), controlsFor (100, 100, true), controlsFor (70, 20, false, 60, 40),
                                  controlsFor (45, 65, true, 100) })
    {
        const auto b = computeBlockCoefficients (core, controls);

        for (int round = 0; round < 2000; ++round)
        {
            // Lanes that mostly share a table segment, and sometimes straddle one.
            const float spread = round % 3 == 0 ? 1.0f : 0.01f;
            const float centre = 1.5f * unit (random);
            float v[lanes], w[lanes], y[lanes], z[lanes];
            for (int lane = 0; lane < lanes; ++lane)
            {
                v[lane] = centre + spread * unit (random);
                w[lane] = 1.5f * unit (random) - 0.75f;
                y[lane] = 0.3f * unit (random);
                z[lane] = 20.0f * unit (random);
            }

            const V V_ = loadVector<V> (v), W = loadVector<V> (w), Y = loadVector<V> (y), Z = loadVector<V> (z);
            const auto check = [&] (const char* what, V out, auto scalar) { expectLanesMatch (what, out, scalar, v); };

            check ("inputSaturation", inputSaturation (W, b), [&] (int k) { return inputSaturation (w[k], b); });
            check ("secondHarmonicFactor", secondHarmonicFactor (V_), [&] (int k) { return secondHarmonicFactor (v[k]); });
            check ("gainedSignal", gainedSignal (W, V_, Z, Y, b), [&] (int k) { return gainedSignal (w[k], v[k], z[k], y[k], b); });
            check ("tubeTerm", tubeTerm (W * 8.0f, b), [&] (int k) { return tubeTerm (w[k] * 8.0f, b); });
            check ("tubeShare", tubeShare (Z, b), [&] (int k) { return tubeShare (z[k], b); });
            check ("tubeLevelMatched", tubeLevelMatched (W, V_, Y), [&] (int k) { return tubeLevelMatched (w[k], v[k], y[k]); });
            check ("outputSaturation", outputSaturation (W * 4.0f, b), [&] (int k) { return outputSaturation (w[k] * 4.0f, b); });
            check ("lowFrequencyHarmonics", lowFrequencyHarmonics (W, Y * 0.02f, V_, b),
                   [&] (int k) { return lowFrequencyHarmonics (w[k], y[k] * 0.02f, v[k], b); });
            check ("trebleHarmonic", trebleHarmonic (W, Y * 0.02f, V_, Y, b),
                   [&] (int k) { return trebleHarmonic (w[k], y[k] * 0.02f, v[k], y[k], b); });
            check ("slowOscillatorTerm", slowOscillatorTerm (Y * 0.1f, W, V_, Z), [&] (int k) { return slowOscillatorTerm (y[k] * 0.1f, w[k], v[k], z[k]); });
            const auto tone = toneAmounts (V_);
            check ("toneAmounts low", tone.lowLift, [&] (int k) { return toneAmounts (v[k]).lowLift; });
            check ("toneAmounts mid", tone.midBand, [&] (int k) { return toneAmounts (v[k]).midBand; });
            check ("toneAmounts top", tone.topLift, [&] (int k) { return toneAmounts (v[k]).topLift; });
            check ("noiseAmount", noiseAmount (V_, Y), [&] (int k) { return noiseAmount (v[k], y[k]); });

            const auto input = detection::powerInput (W, Y, V_ * 0.1f, Y * 0.2f, V_ * 0.3f, b);
            check ("powerInput", input.power, [&] (int k) { return detection::powerInput (w[k], y[k], v[k] * 0.1f, y[k] * 0.2f, v[k] * 0.3f, b).power; });
            check ("transferTarget", detection::transferTarget (core.transferTable, V_, Y),
                   [&] (int k) { return detection::transferTarget (core.transferTable, v[k], y[k]); });
        }
    }
}

TEST (TovelKernelFormulas, VectorLanesGiveTheBitsOfSingleSamples)
{
    expectEveryFormulaMatchesSingleSamples<Float4>();
    expectEveryFormulaMatchesSingleSamples<Float8>();
}

// Lanes holding NaN, signed zeros, infinities, exact breakpoints and values outside every
// table, each in turn in the first lane (which picks the table segment the vector tries
// first): the clamps, minima and maxima and the table reads give every lane what a single
// sample gets.
template <typename V>
void expectSpecialValuesMatchSingleSamples()
{
    constexpr int lanes = lanesOf<V>;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float specials[] = { nan, -0.0f, 0.0f, infinity, -infinity, toneEnvelopes[2], secondHarmonicLevels[8], noiseRatios[3],
                               noiseLevels[1], 1e-30f, 2.0f, -1.0f, 0.5f };
    constexpr int count = static_cast<int> (sizeof (specials) / sizeof (specials[0]));
    const auto matches = [] (float a, float b) { return sameBits (a, b) || (std::isnan (a) && std::isnan (b)); };

    OpticalCompressorCore core;
    core.prepareCore (48000.0, 2);
    const auto b = computeBlockCoefficients (core, controlsFor (30, 50));

    for (int first = 0; first < count; ++first)
    {
        float v[lanes], w[lanes];
        for (int lane = 0; lane < lanes; ++lane)
        {
            v[lane] = specials[(first + lane) % count];
            w[lane] = specials[(first + 3 * lane + 1) % count];
        }

        const V V_ = loadVector<V> (v), W = loadVector<V> (w);
        const auto check = [&] (const char* what, V out, auto scalar)
        {
            for (int lane = 0; lane < lanes; ++lane)
                EXPECT_TRUE (matches (out[lane], scalar (lane))) << what << " lane " << lane << " inputs " << v[lane] << ", " << w[lane]
                                                                 << ": " << out[lane] << " vs " << scalar (lane);
        };

        check ("maximum", maximum (V_, W), [&] (int k) { return std::max (v[k], w[k]); });
        check ("minimum", minimum (V_, W), [&] (int k) { return std::min (v[k], w[k]); });
        check ("clampTo", clampTo (V_, -0.0f, 1.0f), [&] (int k) { return clampTo (v[k], -0.0f, 1.0f); });
        check ("saturate01", saturate01 (V_), [&] (int k) { return saturate01 (v[k]); });
        check ("secondHarmonicFactor", secondHarmonicFactor (V_), [&] (int k) { return secondHarmonicFactor (v[k]); });
        const auto tone = toneAmounts (V_);
        check ("toneAmounts low", tone.lowLift, [&] (int k) { return toneAmounts (v[k]).lowLift; });
        check ("toneAmounts top", tone.topLift, [&] (int k) { return toneAmounts (v[k]).topLift; });
        check ("noiseAmount", noiseAmount (V_, W), [&] (int k) { return noiseAmount (v[k], w[k]); });
        check ("tubeLevelMatched", tubeLevelMatched (W, V_, V_), [&] (int k) { return tubeLevelMatched (w[k], v[k], v[k]); });
        check ("lowFrequencyHarmonics", lowFrequencyHarmonics (W, V_, V_, b), [&] (int k) { return lowFrequencyHarmonics (w[k], v[k], v[k], b); });
    }
}

TEST (TovelKernelFormulas, VectorLanesKeepSpecialValuesOfSingleSamples)
{
    expectSpecialValuesMatchSingleSamples<Float4>();
    expectSpecialValuesMatchSingleSamples<Float8>();
}

TEST (TovelKernelFormulas, TreblePowerFollowsTheLibrary)
{
    // A few parts in a million even where the power is 1e-7 (y = 0.001, far below what the
    // treble term meets): single-precision rounding of the exponent sets the limit.
    for (float y = 0.001f; y < 1.0f; y *= 1.001f)
        ASSERT_NEAR (power24 (y), std::pow (y, 2.4f), 2e-6f * std::pow (y, 2.4f)) << y;

    EXPECT_EQ (power24 (1.0f), 1.0f);
}

// The core's chunked kernels against the per-sample functions run one sample at a time,
// the way the model describes them, for the linked stereo and the single-channel paths.
// The baseline kernels give the same bits. The AVX2 colouration kernel rounds its fused
// multiply-adds once where the per-sample path rounds twice, so there the output only
// stays close; its detector (and hence the cell) must still give the same bits, which the
// gain reductions show.
TEST (TovelKernelFormulas, BlockKernelsFollowTheSampleBySamplePath)
{
    struct Case
    {
        const char* name;
        double rate;
        int channels;
        CoreControls controls;
    };

    const Case cases[] = {
        { "comp stereo 48k", 48000.0, 2, controlsFor (30, 50) },
        { "limit stereo 96k", 96000.0, 2, controlsFor (90, 75, true, 40, 70) },
        { "comp mono 44.1k", 44100.0, 1, controlsFor (60, 30, false, 100) },
        { "limit mono 48k", 48000.0, 1, controlsFor (50, 55, true) },
    };

    // The AVX2 colouration's largest deviation seen here is below 2e-6 (see the report).
    constexpr float fusedBound = 5.0e-6f;

    for (const auto variant : runnableVariants())
    for (const auto& c : cases)
    {
        const auto& set = kernels::kernelSet (variant);
        const bool exact = variant == kernels::KernelVariant::baseline;
        SCOPED_TRACE (std::string (c.name) + ", " + set.name + " kernels");
        OpticalCompressorCore blockwise;
        blockwise.kernelSet = &set;
        blockwise.prepareCore (c.rate, c.channels);
        OpticalCompressorCore samplewise = blockwise;

        const int length = 6000;
        std::vector<std::vector<float>> signal;
        for (int ch = 0; ch < c.channels; ++ch)
            signal.push_back (brask::material::programme (c.rate, length, ch));
        auto processed = signal;

        // Blocks of uneven length, so chunks end everywhere; the cell's gain reduction
        // after each.
        std::vector<std::pair<int, float>> reductions;
        for (int start = 0, block = 0; start < length; ++block)
        {
            const int n = std::min (length - start, 1 + (block * 97) % 300);
            float* channels[2] = { processed[0].data() + start, c.channels > 1 ? processed[1].data() + start : nullptr };
            blockwise.processCoreBlock (channels, c.channels, n, c.controls);
            start += n;
            reductions.emplace_back (start, c.channels == 2 ? blockwise.linkedCell.gainReduction : blockwise.channels[0].cell.gainReduction);
        }

        // The same samples one by one. The transfer table is built by the first block.
        float* none[2] = { nullptr, nullptr };
        samplewise.processCoreBlock (none, c.channels, 0, c.controls);
        const auto b = computeBlockCoefficients (samplewise, c.controls);
        const bool wetOnly = b.mix >= 0.999999f;

        float largest = 0.0f;
        auto reduction = reductions.begin();

        for (int i = 0; i < length; ++i)
        {
            float expected[2] = {};

            if (c.channels == 2)
            {
                const float xL = signal[0][static_cast<size_t> (i)];
                const float xR = signal[1][static_cast<size_t> (i)];
                const float tL = detectorSample (samplewise, xL, samplewise.channels[0], b);
                const float tR = detectorSample (samplewise, xR, samplewise.channels[1], b);
                updateOpticalCell (samplewise.linkedCell, std::max (tL, tR), b);
                const float gr = samplewise.linkedCell.gainReduction;
                const float g = samplewise.gainFromTable (gr);
                expected[0] = audioPathSample (samplewise, xL, samplewise.channels[0], b, gr, g);
                expected[1] = audioPathSample (samplewise, xR, samplewise.channels[1], b, gr, g);
            }
            else
            {
                const float x = signal[0][static_cast<size_t> (i)];
                const float t = detectorSample (samplewise, x, samplewise.channels[0], b);
                updateOpticalCell (samplewise.channels[0].cell, t, b);
                const float gr = samplewise.channels[0].cell.gainReduction;
                expected[0] = audioPathSample (samplewise, x, samplewise.channels[0], b, gr, samplewise.gainFromTable (gr));
            }

            for (int ch = 0; ch < c.channels; ++ch)
            {
                const float x = signal[static_cast<size_t> (ch)][static_cast<size_t> (i)];
                const float y = wetOnly ? expected[ch] : x + (expected[ch] - x) * b.mix;
                const float got = processed[static_cast<size_t> (ch)][static_cast<size_t> (i)];
                if (exact)
                    ASSERT_TRUE (sameBits (got, y)) << "sample " << i << " channel " << ch << ": " << got << " vs " << y;
                else
                    largest = std::max (largest, std::abs (got - y));
            }

            if (i + 1 == reduction->first)
            {
                const float gr = c.channels == 2 ? samplewise.linkedCell.gainReduction : samplewise.channels[0].cell.gainReduction;
                ASSERT_TRUE (sameBits (reduction->second, gr)) << "after sample " << i << ": " << reduction->second << " vs " << gr;
                ++reduction;
            }
        }

        EXPECT_LE (largest, fusedBound);
        if (! exact)
            std::printf ("%s, %s kernels: largest deviation %.3g\n", c.name, set.name, static_cast<double> (largest));
    }
}

TEST (TovelKernelFormulas, EnvironmentCanForceTheBaselineKernels)
{
    const char* previous = std::getenv ("BRASK_KERNELS");
    const std::string saved = previous != nullptr ? previous : "";

    setEnvironment ("BRASK_KERNELS", "baseline");
    EXPECT_EQ (OpticalCompressorCore {}.kernelSet->variant, kernels::KernelVariant::baseline);

    setEnvironment ("BRASK_KERNELS", nullptr);
    const auto widest = kernels::variantSupported (kernels::KernelVariant::avx2) ? kernels::KernelVariant::avx2
                                                                                   : kernels::KernelVariant::baseline;
    EXPECT_EQ (OpticalCompressorCore {}.kernelSet->variant, widest);

    setEnvironment ("BRASK_KERNELS", previous != nullptr ? saved.c_str() : nullptr);
}
} // namespace
