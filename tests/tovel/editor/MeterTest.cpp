/*
 * Tests TovelMeter, the timer-driven needle and backlight of the level meter, along with the scale
 * mapping in dbToNeedleAngle and smoothStep. The fixture gives each meter a processor whose
 * gainReductionDb and outputLevelDb atomics it writes directly, an injected millisecond clock, and
 * the meter control's size. Tests step timerCallback by hand and compare the share of the
 * remaining distance covered per tick with a one-pole step for a given time constant. The
 * hidden-sweep and drawing tests instead move the clock and read the drawn angle or rendered
 * pixels.
 */
#include "editor/TovelMeter.h"
#include "editor/TovelMeterScale.h"
#include "editor/TovelLayout.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include "WidgetTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using tovel::ParamIDs::meter;
using tovel::ParamIDs::power;

// One frame at 60 Hz. The ballistic expectations model each timerCallback as one step of this
// length, not of the 16 ms timer interval.
constexpr float dt = 1.0f / 60.0f;

float stepFraction (float tau)
{
    // Share of the remaining gap a one-pole smoother closes in one frame: tau 0.018 s gives 1 -
    // e^(-0.926) = 0.604, and tau 0.07 s gives about 0.21.
    return 1.0f - std::exp (-dt / tau);
}

// Normalised values of the three-way `meter` choice.
constexpr float modePlus10 = 0.0f;
// The meter's display mode index is 0 for the +10 choice and 1 for GR, and a fresh meter reports
// 1.
constexpr float modeGr = 0.5f;
constexpr float modePlus4 = 1.0f;

struct MeterFixture : ::testing::Test
{
    TovelAudioProcessor processor;
    // Fake clock in milliseconds, read by the meter through setClock. Tests move it to drive the
    // hidden sweep.
    double nowMs = 1000.0;

    std::unique_ptr<TovelMeter> makeMeter()
    {
        auto m = std::make_unique<TovelMeter> (processor);
        m->setClock ([this] { return nowMs; });
        // 490 x 303 is the meter control's document box rounded, so layer rectangles map onto it
        // in the same proportions as on the canvas.
        m->setSize (490, 303);
        return m;
    }

    void setReadings (float grDb, float outDb)
    {
        processor.gainReductionDb.store (grDb);
        processor.outputLevelDb.store (outDb);
    }

    static void ticks (TovelMeter& m, int n)
    {
        for (int i = 0; i < n; ++i)
            m.timerCallback();
    }

    // How far one tick moves the needle towards the angle of targetDb, as a fraction.
    static float tickFraction (TovelMeter& m, float targetDb)
    {
        // The target angle must differ from the current one, or the division below is by zero.
        const float before = m.getNeedleAngle();
        const float target = dbToNeedleAngle (targetDb);
        m.timerCallback();
        // A result of 1 means the tick reached the target and 0 means it stayed put. Comparing it
        // with stepFraction reads off the time constant in use.
        return (m.getNeedleAngle() - before) / (target - before);
    }
};
} // namespace

TEST (TovelMeterScale, LevelsMapOntoThePrintedScale)
{
    const struct
    {
        float db;
        float angle;
    } cases[] = {
        { -30.0f, 3.577925f },
        { -20.0f, 3.577925f },
        { -8.5f, 0.134f * 2.2340214f + 3.577925f }, // halfway between -10 and -7
        { -1.5f, 0.51f * 2.2340214f + 3.577925f },
        { 0.0f, 5.0747194f },
        { 3.0f, 5.8119464f },
        { 10.0f, 5.8119464f },
        { std::numeric_limits<float>::quiet_NaN(), 5.8119464f },
    };

    // Levels clamp to the -20 and +3 dB stops, and NaN lands on the top stop. Points in between
    // sit at a share of the 2.2340214 span above the bottom angle, e.g. -8.5 dB at 13.4 % of it.
    for (const auto& c : cases)
        EXPECT_NEAR (dbToNeedleAngle (c.db), c.angle, 1.0e-5f) << "level " << c.db;

    // smoothStep clamps to 0..1 and matches 3t² - 2t³ at the points checked: 0.25 gives 0.1875 -
    // 0.03125 = 0.15625.
    EXPECT_FLOAT_EQ (smoothStep (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (smoothStep (0.5f), 0.5f);
    EXPECT_FLOAT_EQ (smoothStep (0.25f), 0.15625f);
    EXPECT_FLOAT_EQ (smoothStep (2.0f), 1.0f);
}

TEST_F (MeterFixture, StartsAtZeroDbAndTicksEvery16Ms)
{
    auto m = makeMeter();
    // A new meter begins at the 0 dB angle, fully lit and in GR mode, with its timer already
    // running at 16 ms.
    EXPECT_NEAR (m->getNeedleAngle(), 5.0747194f, 1.0e-6f);
    EXPECT_FLOAT_EQ (m->getBacklightLevel(), 1.0f);
    EXPECT_EQ (m->getDisplayMode(), 1);
    EXPECT_TRUE (m->isTimerRunning());
    EXPECT_EQ (m->getTimerInterval(), 16);
}

TEST_F (MeterFixture, NeedleSettlesOnTheReadingOfEachMode)
{
    const struct
    {
        float mode;
        float gr, out;
        float shownDb;
    } cases[] = {
        { modeGr, 0.0f, -50.0f, 0.0f },
        { modeGr, 10.0f, -50.0f, -10.0f },
        { modeGr, 40.0f, 0.0f, -20.0f },       // beyond the scale: pinned at the stop
        { modePlus10, 5.0f, -12.0f, 0.0f },
        { modePlus10, 5.0f, -15.0f, -3.0f },
        { modePlus4, 5.0f, -18.0f, 0.0f },
        { modePlus4, 5.0f, -12.0f, 3.0f },     // +6 dB, pinned at +3
        { modePlus4, 0.0f, -120.0f, -20.0f },  // idle output
    };

    for (const auto& c : cases)
    {
        // GR mode shows minus the reduction, +10 mode shows the output plus 12 and +4 mode the
        // output plus 18, each pinned to the scale. 300 ticks, five seconds, settle the needle.
        widgettest::setParameter (processor, meter, c.mode);
        setReadings (c.gr, c.out);
        auto m = makeMeter();
        ticks (*m, 300);
        EXPECT_NEAR (m->getNeedleAngle(), dbToNeedleAngle (c.shownDb), 1.0e-4f)
            << "mode " << c.mode << " gr " << c.gr << " out " << c.out;
    }
}

TEST_F (MeterFixture, NeedleAttacksFastAndReturnsSlowerInEveryMode)
{
    // Attack is towards more reduction in GR mode and towards a higher level in the level
    // modes; the needle covers ~60% of an attack per tick and ~21% of a return.
    const struct
    {
        float mode;
        float fromGr, fromOut, toGr, toOut;
        float toDb;
        float tau;
    } cases[] = {
        { modeGr, 0.0f, 0.0f, 10.0f, 0.0f, -10.0f, 0.018f },
        { modeGr, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.07f },
        { modePlus10, 0.0f, -22.0f, 0.0f, -12.0f, 0.0f, 0.018f },
        { modePlus10, 0.0f, -12.0f, 0.0f, -22.0f, -10.0f, 0.07f },
        { modePlus4, 0.0f, -28.0f, 0.0f, -18.0f, 0.0f, 0.018f },
        { modePlus4, 0.0f, -18.0f, 0.0f, -28.0f, -10.0f, 0.07f },
    };

    for (const auto& c : cases)
    {
        widgettest::setParameter (processor, meter, c.mode);
        setReadings (c.fromGr, c.fromOut);
        auto m = makeMeter();
        // Settle on the starting reading first. One tick towards the new reading then measures the
        // time constant: 0.018 s for an attack and 0.07 s for a return.
        ticks (*m, 300);

        setReadings (c.toGr, c.toOut);
        EXPECT_NEAR (tickFraction (*m, c.toDb), stepFraction (c.tau), 1.0e-4f) << "mode " << c.mode << " to " << c.toDb;
        ticks (*m, 300);
        // After 300 more ticks the needle must rest on the new reading.
        EXPECT_NEAR (m->getNeedleAngle(), dbToNeedleAngle (c.toDb), 1.0e-4f);
    }

    EXPECT_NEAR (stepFraction (0.018f), 0.6039f, 1.0e-3f);
}

TEST_F (MeterFixture, ModeChangeOpensASettlingWindowOf360Ms)
{
    setReadings (10.0f, -12.0f); // GR mode reads -10 dB, +10dB mode reads 0 dB
    auto m = makeMeter();
    ticks (*m, 300);

    widgettest::setParameter (processor, meter, modePlus10);
    // Moving up the scale would normally be the fast attack; the window slows it down.
    EXPECT_NEAR (tickFraction (*m, 0.0f), stepFraction (0.22f), 1.0e-4f);
    // The display mode switches at the first tick, even though the needle is still slowed.
    EXPECT_EQ (m->getDisplayMode(), 0);

    ticks (*m, 20); // 21 ticks = 0.35 s seen so far
    EXPECT_GT (m->getModeChangeTime(), 0.0f);
    // Two more ticks, 23 in all or about 0.383 s, pass 360 ms, so the window has closed and
    // reports 0.
    ticks (*m, 2);
    EXPECT_EQ (m->getModeChangeTime(), 0.0f);

    // Back to normal ballistics: a step further up the scale is fast again.
    setReadings (10.0f, -10.0f);
    // Output -10 in +10 mode shows +2 dB, above the current 0 dB, so this step is an attack.
    EXPECT_NEAR (tickFraction (*m, 2.0f), stepFraction (0.018f), 1.0e-4f);
}

TEST_F (MeterFixture, PowerOffDimsTheBacklightAndDropsTheNeedle)
{
    setReadings (0.0f, -50.0f);
    auto m = makeMeter();
    ticks (*m, 60);

    widgettest::setParameter (processor, power, 0.0f);
    // Power off drops the needle towards the -20 dB stop with a 1 s time constant and dims the
    // lamp with 1.2 s, so after one tick the level is 1 - stepFraction (1.2).
    EXPECT_NEAR (tickFraction (*m, -20.0f), stepFraction (1.0f), 1.0e-4f);
    EXPECT_NEAR (m->getBacklightLevel(), 1.0f - stepFraction (1.2f), 1.0e-6f);

    // 900 ticks are 15 s, or 12.5 lamp time constants, leaving e^-12.5, about 4e-6.
    ticks (*m, 900);
    EXPECT_LT (m->getBacklightLevel(), 1.0e-4f);
    EXPECT_NEAR (m->getNeedleAngle(), dbToNeedleAngle (-20.0f), 1.0e-4f);

    // Switched on again: the lamp warms up quickly, and until it reaches 0.92 the needle
    // moves with the sluggish warm-up time constant.
    widgettest::setParameter (processor, power, 1.0f);
    // The warm-up starts from the dark level measured here, and one tick closes 0.18 s worth of
    // the remaining gap to full.
    const float before = m->getBacklightLevel();
    EXPECT_NEAR (tickFraction (*m, 0.0f), stepFraction (0.16f), 1.0e-4f);
    EXPECT_NEAR (m->getBacklightLevel(), before + stepFraction (0.18f) * (1.0f - before), 1.0e-6f);

    // Counts from 1 because the tick above was the first warm-up tick. The crossing tick already
    // uses the 0.07 s constant, so within a tick the lamp level is updated before the needle.
    int warmUpTicks = 1;
    while (true)
    {
        const float previousLevel = m->getBacklightLevel();
        const float fraction = tickFraction (*m, 0.0f);
        ++warmUpTicks;

        if (m->getBacklightLevel() >= 0.92f)
        {
            EXPECT_LT (previousLevel, 0.92f);
            EXPECT_NEAR (fraction, stepFraction (0.07f), 1.0e-3f);
            break;
        }

        ASSERT_NEAR (fraction, stepFraction (0.16f), 1.0e-3f) << "tick " << warmUpTicks;
        // Bounds the loop, so a lamp that never reaches 0.92 fails the test instead of hanging it.
        ASSERT_LT (warmUpTicks, 100);
    }
    // ln (1 / 0.08) x 0.18 s is about 0.45 s, 28 ticks.
    EXPECT_EQ (warmUpTicks, 28);
}

TEST_F (MeterFixture, WithoutPowerOrModeParametersTheMeterStaysLitInGrMode)
{
    widgettest::setParameter (processor, power, 0.0f);
    widgettest::setParameter (processor, meter, modePlus10);
    setReadings (10.0f, -12.0f);

    // With null power and mode parameters, the meter stays on and in GR mode whatever the
    // processor holds, reading -10 dB from 10 dB of reduction.
    TovelMeter m (processor, nullptr, nullptr);
    EXPECT_EQ (m.getDisplayMode(), 1);
    ticks (m, 300);

    EXPECT_FLOAT_EQ (m.getBacklightLevel(), 1.0f);
    EXPECT_EQ (m.getDisplayMode(), 1);
    EXPECT_NEAR (m.getNeedleAngle(), dbToNeedleAngle (-10.0f), 1.0e-4f);
}

TEST_F (MeterFixture, HiddenSweepFollowsItsChoreographyAndEndsAfter435Seconds)
{
    // 3 dB of reduction settles the needle at the -3 dB angle, the reading the sweep starts from
    // and returns to.
    setReadings (3.0f, -50.0f);
    auto m = makeMeter();
    ticks (*m, 300);
    const float reading = dbToNeedleAngle (-3.0f);
    ASSERT_NEAR (m->getNeedleAngle(), reading, 1.0e-4f);

    // While idle, the drawn angle is the ballistic one.
    EXPECT_EQ (m->getEasterEggSeconds(), 0.0f);
    EXPECT_NEAR (m->getDrawnNeedleAngle(), reading, 1.0e-6f);

    // The sweep is armed by setting its public flag and start time directly.
    m->easterEggActive = true;
    m->easterEggStartMs = nowMs;

    const struct
    {
        double ms;
        float angle;
    } pose[] = {
        { 0.0, reading },
        { 480.0, dbToNeedleAngle (-20.0f) },
        { 1820.0, dbToNeedleAngle (3.0f) },
        { 2900.0, reading + 0.021816615f },
        { 3420.0, reading - 0.13962634f },
    };

    // Poses are sampled by moving the clock alone, without ticks, so the drawn angle is computed
    // from the clock at each read. The sweep reaches the bottom stop at 480 ms, the top stop at
    // 1820 ms, then small offsets above and below the reading.
    const double start = nowMs;
    for (const auto& p : pose)
    {
        nowMs = start + p.ms;
        EXPECT_NEAR (m->getDrawnNeedleAngle(), p.angle, 1.0e-4f) << p.ms << " ms";
    }

    // The ballistic needle keeps following the reading underneath.
    nowMs = start + 4349.0;
    ticks (*m, 1);
    EXPECT_TRUE (m->easterEggActive);
    EXPECT_NEAR (m->getNeedleAngle(), reading, 1.0e-4f);
    EXPECT_NEAR (m->getDrawnNeedleAngle(), reading, 1.0e-4f);

    // At 4350 ms the next tick ends the sweep and resets its seconds to 0, and the drawn angle
    // again equals the ballistic one exactly.
    nowMs = start + 4350.0;
    ticks (*m, 1);
    EXPECT_FALSE (m->easterEggActive);
    EXPECT_EQ (m->getEasterEggSeconds(), 0.0f);
    EXPECT_EQ (m->getDrawnNeedleAngle(), m->getNeedleAngle());
}

TEST_F (MeterFixture, UndershootNeverGoesBelowTheStop)
{
    setReadings (20.0f, -50.0f); // needle at -20 dB
    auto m = makeMeter();
    ticks (*m, 300);

    m->easterEggActive = true;
    m->easterEggStartMs = nowMs;
    // 3420 ms is the pose below the reading. With the reading on the bottom stop, the drawn angle
    // is held at the stop.
    nowMs += 3420.0;
    EXPECT_NEAR (m->getDrawnNeedleAngle(), dbToNeedleAngle (-20.0f), 1.0e-4f);
}

namespace
{
juce::Point<float> needlePivot (const TovelMeter& m)
{
    // Pivot in meter pixels: the needle layer's offset from the meter control, scaled to the
    // meter's size, taken at the layer's horizontal centre and bottom edge.
    const auto c = getControlRect ("meter");
    const auto l = getCodeLayerRect ("vuNeedle");
    const float w = static_cast<float> (m.getWidth()), h = static_cast<float> (m.getHeight());
    return { (l.getX() - c.getX()) / c.getWidth() * w + 0.5f * l.getWidth() / c.getWidth() * w,
             (l.getY() - c.getY()) / c.getHeight() * h + l.getHeight() / c.getHeight() * h };
}

float needleLength (const TovelMeter& m)
{
    // 96 % of the needle layer's height as a share of the meter control's, in meter pixels.
    return 0.96f * getCodeLayerRect ("vuNeedle").getHeight() / getControlRect ("meter").getHeight()
           * static_cast<float> (m.getHeight());
}


juce::Point<float> along (juce::Point<float> from, float angle, float distance)
{
    // Angle in radians in component space, where y grows downwards.
    return { from.x + distance * std::cos (angle), from.y + distance * std::sin (angle) };
}
} // namespace

TEST_F (MeterFixture, DrawsTheNeedleAtItsAngle)
{
    setReadings (0.0f, -50.0f);
    auto m = makeMeter();
    widgettest::Backdrop backdrop (*m);

    const auto pivot = needlePivot (*m);
    const float half = 0.5f * needleLength (*m);
    const float theta = m->getNeedleAngle();
    // cos (3π - θ) = -cos θ and sin (3π - θ) = sin θ, so the point mirrors across the vertical
    // through the pivot. At the 0 dB angle of 5.0747 this gives 4.3501.
    const float mirrored = juce::MathConstants<float>::pi * 3.0f - theta; // same height, other side

    const auto image = widgettest::snapshot (backdrop);
    // Halfway along the needle the pixel is dark, while the mirrored point shows the lit face.
    EXPECT_LT (widgettest::brightness (widgettest::pixelContaining (image, along (pivot, theta, half))), 0.15f);
    EXPECT_GT (widgettest::brightness (widgettest::pixelContaining (image, along (pivot, mirrored, half))), 0.4f);
}

TEST_F (MeterFixture, BacklightGlowsWhenPoweredAndVeilsWhenOff)
{
    setReadings (0.0f, -50.0f);
    auto m = makeMeter();
    widgettest::Backdrop backdrop (*m);

    // A point inside the window, away from the needle's path.
    const auto r = m->mapLayerToMeterRect();
    // mapLayerToMeterRect gives the backlight window in meter pixels. It must be non-empty for the
    // probes to land inside it.
    ASSERT_FALSE (r.isEmpty());
    const juce::Point<float> probe (r.getX() + 0.2f * r.getWidth(), r.getY() + 0.8f * r.getHeight());

    const auto lit = widgettest::pixelContaining (widgettest::snapshot (backdrop), probe);
    EXPECT_GT (lit.getRed(), lit.getBlue() + 8) << "warm light over the face";

    widgettest::setParameter (processor, power, 0.0f);
    // Fifteen seconds off leaves the lamp near zero, so the probe sees the dark veil.
    ticks (*m, 900);
    const auto dark = widgettest::pixelContaining (widgettest::snapshot (backdrop), probe);
    EXPECT_LT (widgettest::brightness (dark), 0.3f);

    // The hidden sweep's wash brightens the window while it runs.
    widgettest::setParameter (processor, power, 1.0f);
    // After power returns, 300 ticks fully warm the lamp before the resting brightness is
    // measured.
    ticks (*m, 300);
    const juce::Point<float> sweepProbe (r.getX() + 0.75f * r.getWidth(), r.getY() + 0.4f * r.getHeight());
    const float restBrightness = widgettest::brightness (widgettest::pixelContaining (widgettest::snapshot (backdrop), sweepProbe));
    m->easterEggActive = true;
    m->easterEggStartMs = nowMs;
    // One second into the sweep, with no tick in between, so painting reads the wash from the
    // clock.
    nowMs += 1000.0;
    const float sweepBrightness = widgettest::brightness (widgettest::pixelContaining (widgettest::snapshot (backdrop), sweepProbe));
    EXPECT_GT (sweepBrightness, restBrightness + 0.05f);
}
