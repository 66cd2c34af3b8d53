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

#include "KernelLaneChecks.inl"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace
{
using namespace tovel;
using namespace tovel::colouration;
using tovel::testing::controlsFor;
using tovel::testing::LaneChecks;
using tovel::testing::LaneMismatch;
namespace lanes = tovel::testing;

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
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

// The formulas' checks with this file's options, for the baseline set's four lanes, and
// with the AVX2 kernel files' options for four and eight lanes where the CPU runs them.
struct LaneCheckSetup
{
    OpticalCompressorCore core;
    BlockCoefficients coefficients[4];

    LaneCheckSetup()
    {
        core.prepareCore (48000.0, 2);
        const CoreControls controls[] = { controlsFor (30, 50), controlsFor (100, 100, true), controlsFor (70, 20, false, 60, 40),
                                          controlsFor (45, 65, true, 100) };
        for (int i = 0; i < 4; ++i)
            coefficients[i] = computeBlockCoefficients (core, controls[i]);
    }

    LaneChecks checks() const
    {
        return { core, coefficients, 4, &reportMismatch, nullptr };
    }

    static void reportMismatch (void*, const LaneMismatch& m) noexcept
    {
        ADD_FAILURE() << m.formula << " lane " << m.lane << " inputs " << m.input << ", " << m.other << ": " << m.vector
                      << " vs " << m.single;
    }
};

TEST (TovelKernelFormulas, VectorLanesGiveTheBitsOfSingleSamples)
{
    const LaneCheckSetup setup;
    lanes::baseline::checkColourationFormulas<Float4> (setup.checks());
    lanes::baseline::checkDetectorFormulas<Float4> (setup.checks());
}

TEST (TovelKernelFormulas, VectorLanesKeepSpecialValuesOfSingleSamples)
{
    const LaneCheckSetup setup;
    lanes::baseline::checkLaneOperations<Float4> (setup.checks());
    lanes::baseline::checkColourationSpecialValues<Float4> (setup.checks());
}

#if TOVEL_TEST_AVX2_LANES
TEST (TovelKernelFormulas, Avx2DetectorLanesGiveTheBitsOfSingleSamples)
{
    if (! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "this CPU has no AVX2: the AVX2 detector's formulas cannot run here";

    const LaneCheckSetup setup;
    lanes::avx2_test::checkDetectorLanes (setup.checks());
}

TEST (TovelKernelFormulas, Avx2ColourationLanesMatchSingleSamples)
{
    if (! __builtin_cpu_supports ("avx2") || ! __builtin_cpu_supports ("fma"))
        GTEST_SKIP() << "this CPU has no AVX2 and FMA: the AVX2 colouration's formulas cannot run here";

    const LaneCheckSetup setup;
    lanes::avx2fma_test::checkColourationLanes (setup.checks());
}
#endif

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
