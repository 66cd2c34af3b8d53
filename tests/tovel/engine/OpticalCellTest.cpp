#include "EngineTestSignals.h"

#include "engine/ControlMapping.h"
#include "engine/OpticalCell.h"
#include "engine/OpticalCompressorCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

using namespace tovel;
using namespace tovel::testing;

namespace
{
constexpr double rate = 44100.0;

BlockCoefficients coefficientsFor (float peak, bool limit)
{
    OpticalCompressorCore core;
    core.prepareCore (rate, 2);
    return computeBlockCoefficients (core, controlsFor (peak, 40.0f, limit));
}

void hold (OpticalCellState& cell, float target, double seconds, const BlockCoefficients& b)
{
    const int n = static_cast<int> (seconds * rate);
    for (int i = 0; i < n; ++i)
        updateOpticalCell (cell, target, b);
}

float smoothStep (float t)
{
    t = std::clamp (t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

TEST (TovelOpticalCell, AttackBlendsFastAndSlowFollowersWithoutOvershoot)
{
    const auto b = coefficientsFor (45.0f, false);
    OpticalCellState cell;

    updateOpticalCell (cell, 10.0f, b);

    // For a 10 dB target the blend leans 0.6 + 0.18 ss(1/3) ~ 0.647 towards the fast follower.
    const float w = 0.6f + 0.18f * smoothStep (1.0f / 3.0f);
    EXPECT_NEAR (w, 0.647f, 0.001f);
    const float fast = 10.0f * (1.0f - b.attackFastCoeff);
    const float slow = 10.0f * (1.0f - b.attackSlowCoeff);
    EXPECT_NEAR (cell.gainReduction, w * fast + (1.0f - w) * slow, 1e-5f);

    float previous = cell.gainReduction;
    for (int i = 1; i < static_cast<int> (0.5 * rate); ++i)
    {
        updateOpticalCell (cell, 10.0f, b);
        ASSERT_LE (cell.gainReduction, 10.0f) << "sample " << i;
        ASSERT_GE (cell.gainReduction, previous) << "sample " << i;
        previous = cell.gainReduction;

        // Within a few ms the fast part is in: about two thirds of the step.
        if (i == static_cast<int> (0.005 * rate))
            EXPECT_NEAR (cell.gainReduction, 10.0f * (w + (1.0f - w) * (1.0f - std::exp (-0.005f / 0.035f))), 0.05f);
    }

    EXPECT_GT (cell.gainReduction, 9.99f);
}

TEST (TovelOpticalCell, TwoStageReleaseInCompMode)
{
    struct Case
    {
        const char* name;
        double loadSeconds;  // how long the cell was held at 10 dB
        float fastTau, fastWeight, slowTau;
    };

    const Case cases[] = {
        { "after a long passage", 16.0, 0.06f, 0.55f, 0.7f },
        { "after a short passage", 0.06, 0.045f, 0.65f, 0.45f },
    };

    const auto b = coefficientsFor (45.0f, false);

    for (const auto& c : cases)
    {
        OpticalCellState cell;
        hold (cell, 10.0f, c.loadSeconds, b);
        const float start = cell.gainReduction;
        ASSERT_GT (start, 9.0f) << c.name;

        const auto expected = [&] (double t) {
            return start * ((1.0f - c.fastWeight) * std::exp (-t / c.slowTau) + c.fastWeight * std::exp (-t / c.fastTau));
        };

        int samples = 0;
        for (const double t : { 0.01, 0.05, 0.2, 0.6, 1.0 })
        {
            for (; samples < static_cast<int> (std::lround (t * rate)); ++samples)
                updateOpticalCell (cell, 0.0f, b);

            EXPECT_NEAR (cell.gainReduction, expected (t), 0.002 * start) << c.name << " at " << t << " s";
        }

        // The cell snaps to rest once both it and the target are below 0.02 dB.
        float last = cell.gainReduction;
        while (cell.gainReduction > 0.0f && samples < 20 * static_cast<int> (rate))
        {
            last = cell.gainReduction;
            updateOpticalCell (cell, 0.0f, b);
            ++samples;
        }

        // The step that snapped started just above 0.02 dB.
        EXPECT_EQ (cell.gainReduction, 0.0f) << c.name;
        EXPECT_GE (last, 0.02f) << c.name;
        EXPECT_LT (last, 0.0202f) << c.name;
        EXPECT_FALSE (cell.releaseActive);
        EXPECT_EQ (cell.releaseMemory, 0.0f);
    }
}

TEST (TovelOpticalCell, CompReleaseTowardsAHeldTargetUsesAHalfLife)
{
    // A release that starts after one second of attacking: half-life 0.35 + 0.8 x 1 s.
    const auto b = coefficientsFor (45.0f, false);
    OpticalCellState cell;
    cell.gainReduction = 12.0f;
    cell.attackMemory = 1.0f;

    hold (cell, 4.0f, 1.15, b);
    EXPECT_NEAR (cell.gainReduction, 4.0f + 0.5f * (12.0f - 4.0f), 0.01f);
    EXPECT_TRUE (cell.releaseActive);
    EXPECT_FALSE (cell.twoStageRelease);
    EXPECT_EQ (cell.attackMemory, 0.0f) << "attack memory drains four times as fast as it grew";
}

TEST (TovelOpticalCell, LimitReleaseHalfLifeScalesWithPeakReduction)
{
    // A release that starts after two seconds of load: half-life (0.8 x 2 + 0.35) s, times
    // the peak reduction's scale.
    const auto halfLifeSeconds = [] (float peak, float memory) {
        const auto b = coefficientsFor (peak, true);
        OpticalCellState cell;
        cell.gainReduction = 20.0f;
        cell.releaseMemory = memory;

        int samples = 0;
        while (cell.gainReduction > 10.0f)
        {
            updateOpticalCell (cell, 0.0f, b);
            ++samples;
        }

        return samples / rate;
    };

    // Tolerances cover the rounding of a single-precision per-sample coefficient near 1.
    const double at40 = halfLifeSeconds (40.0f, 2.0f);
    const double at100 = halfLifeSeconds (100.0f, 2.0f);
    EXPECT_NEAR (at40, 1.95, 0.015);
    EXPECT_NEAR (at100 / at40, 0.15, 0.0015);
    EXPECT_NEAR (halfLifeSeconds (20.0f, 2.0f), at40, 1.0 / rate);

    // Short loads release faster: 22 % of the half-life below a quarter second of memory.
    EXPECT_NEAR (halfLifeSeconds (40.0f, 0.1f), 0.22 * (0.8 * 0.1 + 0.35), 0.001);
}

TEST (TovelOpticalCell, GainTable)
{
    OpticalCompressorCore core;
    core.prepareCore (rate, 2);

    const float floorGain = std::pow (10.0f, -40.96f / 20.0f);
    struct Case { float reduction; float gain; float tolerance; };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f },
        { -3.0f, 1.0f, 0.0f },
        { 6.0f, std::pow (10.0f, -6.0f / 20.0f), 1e-6f },
        { 12.345f, std::pow (10.0f, -12.345f / 20.0f), 1e-6f },
        { 40.96f, floorGain, 1e-7f },
        { 50.0f, floorGain, 1e-7f },
        { 1.0e6f, floorGain, 1e-7f },
        // A reduction that is not a number never reads as no reduction.
        { std::numeric_limits<float>::quiet_NaN(), floorGain, 1e-7f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (core.gainFromTable (c.reduction), c.gain, c.tolerance) << c.reduction;

    // The block kernels of every set this CPU runs read the table as gainFromTable does,
    // in every lane and in the tail.
    for (const auto variant : { kernels::KernelVariant::baseline, kernels::KernelVariant::avx2 })
    {
        if (! kernels::variantSupported (variant))
            continue;

        constexpr int n = 19;
        float reductions[n], gains[n];
        for (int i = 0; i < n; ++i)
            reductions[i] = cases[static_cast<size_t> (i) % std::size (cases)].reduction;

        kernels::kernelSet (variant).gainsFromTable (core, reductions, gains, n);

        for (int i = 0; i < n; ++i)
            EXPECT_EQ (gains[i], core.gainFromTable (reductions[i])) << kernels::kernelSet (variant).name << ", " << reductions[i];
    }

    EXPECT_NEAR (floorGain, 0.0089f, 0.0001f);
}
