/*
 * Tests how the user controls (peak reduction, gain, Limit flag, emphasis, mix) turn into
 * per-block coefficients, and the lookup tables behind that mapping. The Mapping fixture prepares
 * a core at a chosen rate and feeds controlsFor values through computeBlockCoefficients. Its
 * timeConstant turns per-sample follower coefficients back into seconds, so attack times can be
 * checked directly. The tests cover interpolation of the output curve, table lookups with
 * clamping, emphasis limits, Limit mode at full peak reduction, the extremes of gain, and a sweep
 * that keeps every coefficient in range.
 */
#include "EngineTestSignals.h"

#include "engine/ControlMapping.h"
#include "engine/OpticalCompressorCore.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tovel;
using namespace tovel::testing;

namespace
{
// Owns a two-channel core prepared in the constructor; the coefficients depend on its sample rate,
// as the sampleTime check at 96 kHz shows.
struct Mapping
{
    Mapping (double rate = 44100.0) { core.prepareCore (rate, 2); }

    // The defaults match controlsFor: Comp mode, no emphasis and full mix.
    BlockCoefficients operator() (float peak, float gain, bool limit = false, float emphasis = 0.0f, float mix = 100.0f) const
    {
        return computeBlockCoefficients (core, controlsFor (peak, gain, limit, emphasis, mix));
    }

    // The time constant, in seconds, that a per-sample follower coefficient stands for.
    double timeConstant (float coefficient) const { return -1.0 / (core.sampleRate * std::log (static_cast<double> (coefficient))); }

    OpticalCompressorCore core;
};
} // namespace

TEST (TovelControlMapping, OutputCurveIsZeroAtPeakReductionTwentyForEveryGain)
{
    for (const bool limit : { false, true })
        for (float gain = 0.0f; gain <= 100.0f; gain += 0.5f)
            ASSERT_EQ (outputLevelCurve (limit, 20.0f, gain), 0.0f) << limit << " " << gain;
}

TEST (TovelControlMapping, OutputCurveFillsUnlistedGainsLinearly)
{
    struct Case { const char* name; bool limit; float peak; float gain; float expected; };
    // Each expected value is a difference of two linearly interpolated table values; for gain 52,
    // 0.878 + 0.4 * 0.905 = 1.240 minus 0.459 + 0.4 * 0.194 = 0.5366 gives 0.7034.
    const Case cases[] = {
        // Gain 52 lies 2/5 of the way from the listed 50 to 55.
        { "Comp 50 at gain 52", false, 50.0f, 52.0f, (0.878f + 0.4f * (1.783f - 0.878f)) - (0.459f + 0.4f * (0.653f - 0.459f)) },
        { "Limit 100 at gain 93", true, 100.0f, 93.0f, (15.865f + 0.6f * (17.334f - 15.865f)) - (1.170f + 0.6f * (1.178f - 1.170f)) },
        { "Comp 0 flat over gain 0 to 3", false, 0.0f, 2.5f, -32.657f - -31.522f },
        { "Comp 80 at gain 4", false, 80.0f, 4.0f, -9.440f - -8.451f },
        { "Limit 65 halfway between rows 50 and 80", true, 65.0f, 70.0f, 0.5f * (5.856f + 5.878f) - 0.976f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (outputLevelCurve (c.limit, c.peak, c.gain), c.expected, 1e-4f) << c.name;
}

TEST (TovelControlMapping, TableLookups)
{
    struct Case { const char* name; float value; float expected; };
    // The clamp cases expect the table's end values for inputs outside 0..100.
    const Case cases[] = {
        { "gain law at 35", gainLaw (35.0f), 11.327265f },
        { "gain law between 35 and 36", gainLaw (35.5f), 0.5f * (11.327265f + 11.782258f) },
        { "gain law clamps below 0", gainLaw (-5.0f), -126.66f },
        { "gain law clamps above 100", gainLaw (150.0f), 20.347338f },
        { "gain lift at 75", gainLift (75.0f), 0.5f * (2.3f + 4.08f) },
        { "tube gain base at 0", tubeGainBase (0.0f), 1000.0f },
        { "tube gain base at 45", tubeGainBase (45.0f), 11.0f },
        { "tube bias at 85", tubeBiasCurve (85.0f), 0.425f },
        { "tube reduction depth 50/80", tubeReductionDepth (50.0f, 80.0f), 1.0f },
        { "tube reduction depth blends rows 50 and 80", tubeReductionDepth (65.0f, 70.0f), 0.5f * (0.75f + 0.5f) },
        { "comp correction A 100/100", compGainCorrectionA (100.0f, 100.0f), 15.19f },
        { "comp correction B 20/100", compGainCorrectionB (20.0f, 100.0f), -2.23f },
        { "comp correction B gain 13 within the 0..26 segment", compGainCorrectionB (100.0f, 13.0f), 0.0f },
        { "limit correction 100/100", limitGainCorrection (100.0f, 100.0f), -9.2f },
        { "limit correction 35/55", limitGainCorrection (35.0f, 55.0f), 0.5f * (0.5f * (-0.25f + 0.8f) + 0.5f * (-0.65f + -1.7f)) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.value, c.expected, 1e-5f) << c.name;
}

TEST (TovelControlMapping, Emphasis)
{
    const Mapping map;
    struct Case { float emphasis; float amount; float lfWeight; };
    // Emphasis -20 behaves as 0 and 250 as 100. Emphasis 25 lands halfway between the 0 and 100
    // results for both values, so the mapping is not linear in emphasis.
    const Case cases[] = { { 0.0f, 0.0f, 10.0f }, { 100.0f, 0.82f, 4.5f }, { -20.0f, 0.0f, 10.0f }, { 250.0f, 0.82f, 4.5f }, { 25.0f, 0.41f, 7.25f } };

    for (const auto& c : cases)
    {
        const auto b = map (45.0f, 35.0f, false, c.emphasis);
        EXPECT_NEAR (b.emphasisAmount, c.amount, 1e-6f) << c.emphasis;
        EXPECT_NEAR (b.lfWeight, c.lfWeight, 1e-5f) << c.emphasis;
        // Limit mode zeroes the bass weight whatever the emphasis.
        EXPECT_EQ (map (45.0f, 35.0f, true, c.emphasis).lfWeight, 0.0f) << "no bass weight in Limit mode";
    }
}

TEST (TovelControlMapping, LimitAtFullPeakReduction)
{
    const Mapping map;
    const auto comp = map (100.0f, 40.0f, false);
    const auto limit = map (100.0f, 40.0f, true);

    // At peak reduction 100, Limit mode makes both attack stages four times slower (0.5 ms becomes
    // 2 ms, and 35 ms becomes 140 ms).
    EXPECT_NEAR (map.timeConstant (comp.attackFastCoeff), 0.0005, 1e-7);
    EXPECT_NEAR (map.timeConstant (comp.attackSlowCoeff), 0.035, 1e-5);
    EXPECT_NEAR (map.timeConstant (limit.attackFastCoeff), 0.002, 1e-6);
    EXPECT_NEAR (map.timeConstant (limit.attackSlowCoeff), 0.14, 1e-4);

    EXPECT_NEAR (limit.limitReleaseScale, 0.15f, 1e-6f);
    // The release scale departs from 1 only in Limit mode, and at peak 40 it is still 1.
    EXPECT_EQ (comp.limitReleaseScale, 1.0f);
    EXPECT_NEAR (map (40.0f, 40.0f, true).limitReleaseScale, 1.0f, 1e-6f);

    // Drive: 1 + 2.5 p^3.5 D with D = 0.3 in Limit mode and 1 in Comp mode.
    EXPECT_NEAR (limit.drive, 1.75f, 1e-5f);
    // With p = 1 the formula gives 1 + 2.5 * 1 = 3.5 in Comp mode and 1 + 2.5 * 0.3 = 1.75 in
    // Limit mode.
    EXPECT_NEAR (comp.drive, 3.5f, 1e-5f);
    // inverseDrive must be the reciprocal of drive.
    EXPECT_NEAR (limit.inverseDrive * limit.drive, 1.0f, 1e-6f);
}

TEST (TovelControlMapping, GainEdgeCases)
{
    const Mapping map;

    // At gain 100 the tube stage is at full amount, and the treble term and even-harmonic blend
    // are off.
    const auto high = map (45.0f, 100.0f);
    EXPECT_EQ (high.tubeAmount, 1.0f);
    EXPECT_EQ (high.hfTermAmount, 0.0f);
    EXPECT_EQ (high.evenHarmonicLevelBlend, 0.0f);
    EXPECT_NEAR (high.outputDrive, 1.05f, 1e-6f);
    EXPECT_NEAR (high.outputClip, 0.7f, 1e-6f);

    const auto zero = map (45.0f, 0.0f);
    EXPECT_EQ (zero.tubeAmount, 0.0f);
    EXPECT_EQ (zero.tubeGain, 1000.0f);
    EXPECT_EQ (zero.tubeBias, 0.0f);
    EXPECT_EQ (zero.tubeOffset, 0.0f);

    // Below gain 4, Limit mode outputs exactly zero while Comp mode only falls below 1e-5; gain 4
    // is the first gain at which Limit passes signal.
    for (const float gain : { 0.0f, 1.0f, 3.0f, 3.9f })
    {
        EXPECT_EQ (map (60.0f, gain, true).outputGain, 0.0f) << "Limit mutes at gain " << gain;
        EXPECT_LT (map (60.0f, gain, false).outputGain, 1e-5f) << "Comp is effectively silent at gain " << gain;
    }

    EXPECT_GT (map (60.0f, 4.0f, true).outputGain, 0.0f);
}

TEST (TovelControlMapping, MixAndRampsStayInRange)
{
    const Mapping map (96000.0);

    // Mix is a percentage mapped to 0..1 and clamped, so -10 gives 0, 130 gives 1 and 40 gives
    // 0.4.
    EXPECT_EQ (map (45.0f, 35.0f, false, 0.0f, -10.0f).mix, 0.0f);
    EXPECT_EQ (map (45.0f, 35.0f, false, 0.0f, 130.0f).mix, 1.0f);
    EXPECT_FLOAT_EQ (map (45.0f, 35.0f, false, 0.0f, 40.0f).mix, 0.4f);

    for (const bool limit : { false, true })
    {
        for (float peak = 0.0f; peak <= 100.0f; peak += 5.0f)
        {
            for (float gain = 0.0f; gain <= 100.0f; gain += 5.0f)
            {
                // Sweeps 21 by 21 control pairs per mode with emphasis 50. The ASSERT stops at the
                // first non-finite output gain, since the range checks would mean little after it.
                const auto b = map (peak, gain, limit, 50.0f);
                ASSERT_TRUE (std::isfinite (b.outputGain)) << peak << " " << gain;
                EXPECT_GE (b.drive, 0.5f);
                EXPECT_GE (b.outputDrive, 0.35f);
                EXPECT_LE (b.evenHarmonic, 0.0f);
                EXPECT_GE (b.tubeDuckDepth, 0.0f);
                EXPECT_LE (b.tubeDuckDepth, 1.0f);
                EXPECT_GT (b.tubeGain, 0.0f);
                EXPECT_FLOAT_EQ (b.sampleTime, 1.0f / 96000.0f);
            }
        }
    }
}
