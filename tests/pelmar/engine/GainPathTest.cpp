/*
 * Checks the expander's scalar building blocks. First come the static gain curve in both modes and
 * the dB conversions with their -100 dB floor. Next come the smoothing coefficients and release
 * times. Last, the per-sample gain path is run through step responses read after one time
 * constant.
 */
#include "engine/Decibels.h"
#include "engine/EnvelopeTiming.h"
#include "engine/ExpanderGainComputer.h"
#include "engine/ExpanderGainPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (PelmarGainComputer, ExpansionAndDuckingCurves)
{
    // In every row the ducking gain equals -range minus the expansion gain. For example, at range
    // 20 and level -40, the expansion gain of -10 gives a ducking gain of -20 - (-10) = -10.
    struct Case { float threshold, range, level, expansion, ducking; };
    const Case cases[] = {
        { -30.0f, 20.0f, -30.0f, 0.0f, -20.0f },        // at the threshold
        { -30.0f, 20.0f, -20.0f, 0.0f, -20.0f },        // above it
        { -30.0f, 20.0f, -30.001f, -1.296f, -18.704f }, // the knee starts 4.5 dB in
        { -30.0f, 20.0f, -40.0f, -10.0f, -10.0f },
        { -30.0f, 20.0f, -54.5f, -20.0f, 0.0f },        // range + 4.5 dB below
        { -30.0f, 20.0f, -100.0f, -20.0f, 0.0f },
        { -30.0f, 60.0f, -30.001f, -0.732f, -59.268f },
        { -30.0f, 0.0f, -30.0f, 0.0f, 0.0f },           // no range, no gain change
        { -30.0f, 0.0f, -90.0f, 0.0f, 0.0f },
        { -60.0f, 60.0f, -100.0f, -42.678f, -17.322f }, // a silent detector is only 40 dB down
        { 0.0f, 60.0f, -100.0f, -60.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "threshold " << c.threshold << " range " << c.range << " level " << c.level);
        // The final false or true picks expanding or ducking; both are checked to within 0.001 dB.
        EXPECT_NEAR (pelmar::computeExpanderGainDb (c.threshold, c.range, c.level, false), c.expansion, 0.001f);
        EXPECT_NEAR (pelmar::computeExpanderGainDb (c.threshold, c.range, c.level, true), c.ducking, 0.001f);
    }
}

TEST (PelmarDecibels, ConvertsWithAFloorAtMinus100)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct ToDb { float level, decibels; };
    // Every level at or below 1e-5, including 0, negatives and NaN, maps to exactly the -100 dB
    // floor.
    const ToDb toDb[] = {
        { 1.0f, 0.0f }, { 0.5f, -6.0206f }, { 2.0f, 6.0206f }, { 0.00001f, -100.0f },
        { 0.0f, -100.0f }, { -1.0f, -100.0f }, { 1.0e-9f, -100.0f }, { nan, -100.0f },
    };

    for (const auto& c : toDb)
        EXPECT_NEAR (pelmar::levelToDecibels (c.level), c.decibels, 0.0001f) << c.level;

    struct ToLevel { float decibels, level; };
    // -99.9 dB still gives a nonzero level, while -100 dB and below, and NaN, give 0.
    const ToLevel toLevel[] = {
        { 0.0f, 1.0f }, { -6.0206f, 0.5f }, { 6.0206f, 2.0f }, { -99.9f, 1.0115e-5f },
        { -100.0f, 0.0f }, { -140.0f, 0.0f }, { nan, 0.0f },
    };

    for (const auto& c : toLevel)
        EXPECT_NEAR (pelmar::decibelsToLevel (c.decibels), c.level, 1.0e-6f * std::max (1.0f, c.level)) << c.decibels;
}

// Longer times give coefficients closer to 1, so the table rises from the detector attack through
// the three release modes.
TEST (PelmarEnvelopeTiming, CoefficientsAt44100AndReleaseModes)
{
    struct Case { float seconds, coefficient; };
    const Case cases[] = {
        { pelmar::detectorAttackSeconds, 0.98500f }, { pelmar::gainAttackSeconds, 0.99354f },
        { pelmar::releaseSecondsForMode (0), 0.99935f }, { pelmar::releaseSecondsForMode (1), 0.99981f },
        { pelmar::releaseSecondsForMode (2), 0.99993f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (pelmar::coefficientForTime (44100.0, c.seconds), c.coefficient, 0.000005f) << c.seconds;

    // Times below 0.1 ms are raised to it.
    const float shortest = pelmar::coefficientForTime (44100.0, 0.0001f);
    // Zero and negative times both land on the coefficient for 0.1 ms.
    EXPECT_FLOAT_EQ (pelmar::coefficientForTime (44100.0, 0.0f), shortest);
    EXPECT_FLOAT_EQ (pelmar::coefficientForTime (44100.0, -1.0f), shortest);

    struct Mode { int index; float seconds; };
    // Out-of-range indices, -1 and 3, fall back to mode 1's 0.12 s.
    const Mode modes[] = { { 0, 0.035f }, { 1, 0.12f }, { 2, 0.32f }, { -1, 0.12f }, { 3, 0.12f } };

    for (const auto& m : modes)
        EXPECT_FLOAT_EQ (pelmar::releaseSecondsForMode (m.index), m.seconds) << m.index;
}

// Step responses of the gain path at 48 kHz: after one time constant a one-pole
// smoother has covered 1 - 1/e of the step.
TEST (PelmarGainPath, StepResponsesFollowTheirTimeConstants)
{
    constexpr double rate = 48000.0;
    // e is e^-1, so one time constant covers 1 - e, about 0.632, of a step.
    const float e = std::exp (-1.0f);

    struct Case
    {
        const char* name;
        float envelope, gainDb, peak;
        pelmar::GainPathSettings settings;
        int releaseMode;
        double seconds;
        float expectedEnvelope, expectedGainDb;
    };

    // With threshold 0 and range 20 a full-scale envelope keeps the gain at 0 dB; a
    // vanished detector makes the target -20 dB.
    const Case cases[] = {
        { "envelope attack (1.5 ms)", 0.0f, 0.0f, 1.0f, { 0.0f, 20.0f, false, true }, 0, pelmar::detectorAttackSeconds, 1.0f - e, 0.0f },
        { "envelope release, Fast", 1.0f, 0.0f, 0.0f, { 0.0f, 0.0f, false, false }, 0, 0.035, e, 0.0f },
        { "envelope release, Slow", 1.0f, 0.0f, 0.0f, { 0.0f, 0.0f, false, false }, 2, 0.32, e, 0.0f },
        { "bypass opens the gain (3.5 ms)", 0.0f, -20.0f, 0.0f, { 0.0f, 20.0f, false, true }, 1, pelmar::gainAttackSeconds, 0.0f, -20.0f * e },
        { "ducking holds the gain at -range", 1.0f, 0.0f, 1.0f, { -30.0f, 20.0f, true, false }, 0, 0.035, 1.0f, -20.0f * (1.0f - e) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case builds coefficients for its own release mode, which sets how fast the envelope
        // falls.
        const auto coefficients = pelmar::makeGainPathCoefficients (rate, pelmar::releaseSecondsForMode (c.releaseMode));
        float envelope = c.envelope;
        float gainDb = c.gainDb;
        float linear = 0.0f;
        // This is one time constant in samples, for example 0.035 s × 48000 = 1680.
        const int samples = static_cast<int> (std::lround (c.seconds * rate));

        for (int i = 0; i < samples; ++i)
            linear = pelmar::advanceGainPath (envelope, gainDb, c.peak, c.settings, coefficients);

        EXPECT_NEAR (envelope, c.expectedEnvelope, 0.01f);
        EXPECT_NEAR (gainDb, c.expectedGainDb, 0.05f);
        // The returned linear gain must be exactly the conversion of the final dB state.
        EXPECT_FLOAT_EQ (linear, pelmar::decibelsToLevel (gainDb));
    }
}

TEST (PelmarGainPath, GainClosesWithTheReleaseTime)
{
    // A silent detector below a 0 dB threshold: the target is -range, reached with the
    // release time of the mode rather than the attack.
    for (int mode = 0; mode < 3; ++mode)
    {
        constexpr double rate = 44100.0;
        const float seconds = pelmar::releaseSecondsForMode (mode);
        const auto coefficients = pelmar::makeGainPathCoefficients (rate, seconds);
        float envelope = 0.0f;
        float gainDb = 0.0f;

        // The count is one release time, for example 0.035 s × 44100 = 1543.5, which rounds to
        // 1544.
        for (int i = 0; i < static_cast<int> (std::lround (seconds * rate)); ++i)
            pelmar::advanceGainPath (envelope, gainDb, 0.0f, { 0.0f, 40.0f, false, false }, coefficients);

        // The target is -40 dB, so after one time constant the gain should sit near -40 × 0.632 ≈
        // -25.3 dB.
        EXPECT_NEAR (gainDb, -40.0f * (1.0f - std::exp (-1.0f)), 0.1f) << "mode " << mode;
    }
}
