/*
 * Drives a FocusDial directly through its mouse and wheel handlers, with an injected clock, and
 * checks what reaches the processor's threshold and range parameters. The fixture sets both
 * parameters and the dial's displayed values alike. It then attaches a ParameterProbe to each
 * parameter, and each probe counts value sends and writes gesture begins and ends to one shared
 * log, so the order across both parameters can be checked. The handles sit on the ring at 352 +
 * 164 × dB / 60 degrees for threshold and 8 + 164 × dB / 60 for range, so -30 dB and 30 dB fall at
 * the top and the bottom.
 */
#include "DialTestSupport.h"

#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace dialtest;

namespace
{
// Counts what the dial does to one parameter; gestures go to a log shared by both
// parameters so their order can be checked.
struct ParameterProbe : juce::AudioProcessorParameter::Listener
{
    // The probe registers on construction and unregisters on destruction. The fixture declares the
    // probes after the processor, so they are destroyed before the parameters they listen to.
    ParameterProbe (juce::RangedAudioParameter& p, std::string tagIn, std::vector<std::string>& logIn)
        : parameter (p), tag (std::move (tagIn)), log (logIn)
    {
        parameter.addListener (this);
    }

    ~ParameterProbe() override { parameter.removeListener (this); }

    // Any value callback counts as a send, whether or not the value differs from the last one.
    void parameterValueChanged (int, float) override { ++sends; }

    void parameterGestureChanged (int, bool starting) override
    {
        // Begins and ends are counted per parameter for TearDown's balance check, while the log
        // keeps the order.
        ++(starting ? begins : ends);
        log.push_back (tag + (starting ? " begin" : " end"));
    }

    float db() const { return parameter.convertFrom0to1 (parameter.getValue()); }

    juce::RangedAudioParameter& parameter;
    std::string tag;
    std::vector<std::string>& log;
    int begins = 0, ends = 0, sends = 0;
};

// Sets a parameter quietly, as host automation arriving between ticks would.
void setDb (juce::RangedAudioParameter& p, float db)
{
    // setValue only stores the normalised value and skips the listener notification that
    // setValueNotifyingHost adds, so the probes count neither a send nor a gesture.
    static_cast<juce::AudioProcessorParameter&> (p).setValue (p.convertTo0to1 (db));
}

// A 340-pixel dial (scale 1) with threshold at -30 dB (handle at the top, 270 degrees)
// and range at 30 dB (handle at the bottom, 90 degrees), as the editor would feed it.
class FocusDialInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        threshold = processor.parameters.getParameter (pelmar::ParamIDs::threshold);
        range = processor.parameters.getParameter (pelmar::ParamIDs::range);
        ASSERT_NE (threshold, nullptr);
        ASSERT_NE (range, nullptr);

        dial = std::make_unique<FocusDial>();
        // The dial's clock reads nowMs, so a test moves time by changing that field instead of
        // waiting.
        dial->setClock ([this] { return nowMs; });
        dial->setSize (340, 340);
        dial->thresholdParameter = threshold;
        dial->rangeParameter = range;
        show (-30.0f, 30.0f);

        thresholdProbe = std::make_unique<ParameterProbe> (*threshold, "thr", log);
        rangeProbe = std::make_unique<ParameterProbe> (*range, "rng", log);
    }

    // Every test must leave both hosts' touch states closed, whatever it did to the dial.
    void TearDown() override
    {
        // The dial is destroyed first so its destructor can close any gesture a test left open
        // before the counts are compared.
        dial.reset();
        EXPECT_EQ (thresholdProbe->begins, thresholdProbe->ends);
        EXPECT_EQ (rangeProbe->begins, rangeProbe->ends);
    }

    // Sets parameters and display alike, as the editor's timer would.
    void show (float thresholdDb, float rangeDb)
    {
        setDb (*threshold, thresholdDb);
        setDb (*range, rangeDb);
        dial->thresholdDb = thresholdDb;
        dial->rangeDb = rangeDb;
    }

    Ring ring() const { return Ring (*dial); }

    void press (juce::Point<float> p, bool alt = false)
    {
        // Every press is a left-button press, and alt adds the modifier that the reset cases below
        // rely on.
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                              | (alt ? juce::ModifierKeys::altModifier : 0));
        dial->mouseDown (mouseEvent (*dial, p, mods));
    }

    void drag (juce::Point<float> p) { dial->mouseDrag (mouseEvent (*dial, p)); }
    void release (juce::Point<float> p) { dial->mouseUp (mouseEvent (*dial, p)); }
    void turn (juce::Point<float> p, float dx, float dy) { dial->mouseWheelMove (mouseEvent (*dial, p), wheel (dx, dy)); }

    NewProjectAudioProcessor processor;
    juce::RangedAudioParameter* threshold = nullptr;
    juce::RangedAudioParameter* range = nullptr;
    std::unique_ptr<FocusDial> dial;
    double nowMs = 5000.0;
    std::vector<std::string> log;
    std::unique_ptr<ParameterProbe> thresholdProbe, rangeProbe;
};
} // namespace

TEST_F (FocusDialInput, WheelTargetsHandlesAndRingBandButNotTheSideGaps)
{
    // The wheel has no fallback to the dial's halves, so it shows the bare hit test.
    const auto g = ring();
    // target is 1 when threshold moved, 2 when range moved and 0 when neither did. The radii probe
    // 0.05 px on either side of the band's edges at r - 22 and r + 40.
    struct Case { float angle, radius; int target; };
    const Case cases[] = {
        { 230.0f, g.r - 22.0f + 0.05f, 1 }, { 230.0f, g.r - 22.0f - 0.05f, 0 },
        { 230.0f, g.r + 40.0f - 0.05f, 1 }, { 230.0f, g.r + 40.0f + 0.05f, 0 },
        { 130.0f, g.r, 2 },                 { 130.0f, g.r + 40.5f, 0 },
        { 189.0f, g.r, 1 },                 { 171.0f, g.r, 2 },
        { 180.0f, g.r, 0 },                 { 187.0f, g.r, 0 },
        { 0.0f, g.r, 0 },                   { 355.0f, g.r, 0 },
        // Within 35 px of a handle wins even outside the band.
        { 270.0f, g.r - 22.0f - 10.0f, 1 }, { 90.0f, g.r - 34.0f, 2 },
        { 90.0f, g.r - 36.0f, 0 },
    };

    // Each case starts from the same display, so one upward notch moves only the parameter whose
    // handle or band was hit.
    for (const auto& c : cases)
    {
        show (-30.0f, 30.0f);
        turn (g.at (c.angle, c.radius), 0.0f, 1.0f);
        const auto target = dial->thresholdDb != -30.0f ? 1 : dial->rangeDb != 30.0f ? 2 : 0;
        EXPECT_EQ (target, c.target) << "angle " << c.angle << " radius " << c.radius;
    }
}

TEST_F (FocusDialInput, NearlyTouchingHandlesGoToTheNearerAndATieGoesToRange)
{
    // Threshold at -60 dB (188 degrees) and range at 60 dB (172 degrees) mirror each other
    // about the horizontal through the centre.
    show (-60.0f, 60.0f);
    const auto g = ring();
    // At 188 and 172 degrees both handles share this column, one just above and one just below the
    // centre line, so dy alone picks between them.
    const auto x = g.cx + g.r * std::cos (188.0f * juce::MathConstants<float>::pi / 180.0f);

    struct Case { float dy; int target; };
    // dy 0 is equally far from both handles and goes to range. One pixel up is nearer threshold,
    // and one pixel down is nearer range.
    for (const auto& c : { Case { 0.0f, 2 }, Case { -1.0f, 1 }, Case { 1.0f, 2 } })
    {
        press ({ x, g.cy + c.dy });
        EXPECT_EQ (dial->dragMode, c.target) << "dy " << c.dy;
        release ({ x, g.cy + c.dy });
    }
}

TEST_F (FocusDialInput, PressAwayFromTheHandlesPicksTheHalfWithinReach)
{
    const auto g = ring();
    struct Case { juce::Point<float> p; int mode; };
    // Away from the handles, a press at or below the horizontal through the centre picks range and
    // one above it picks threshold, but only within 1.26 r of the centre.
    const Case cases[] = {
        { { g.cx - g.r, g.cy }, 2 },              // level with the centre: range
        { { g.cx - g.r, g.cy - 1.0f }, 1 },       // just above: threshold
        { { g.cx + g.r, g.cy }, 2 },              // right-hand gap, in the band
        { { g.cx, g.cy - 20.0f }, 1 },            // inside the ring
        { { g.cx - 1.25f * g.r, g.cy }, 2 },      // gap, within 1.26 r
        { { g.cx - 1.28f * g.r, g.cy }, 0 },      // gap, beyond reach: nothing
        { { 1.0f, 1.0f }, 0 },                    // corner of the component
    };

    for (const auto& c : cases)
    {
        press (c.p);
        EXPECT_EQ (dial->dragMode, c.mode) << c.p.toString();
        release (c.p);
        EXPECT_EQ (dial->dragMode, 0);
    }

    // A press on nothing opens no gesture and its drags change nothing.
    press ({ 1.0f, 1.0f });
    drag (g.at (300.0f, g.r));
    release (g.at (300.0f, g.r));
    EXPECT_EQ (thresholdProbe->sends + rangeProbe->sends, 0);
    // Five of the seven presses hit a target, and each opens and closes one gesture: 5 × 2 = 10
    // log entries.
    EXPECT_EQ (log.size(), 10u) << "only the five presses on a target open a gesture";
}

TEST_F (FocusDialInput, DraggingClockwiseRaisesAndCrossingZeroDegreesWraps)
{
    const auto g = ring();
    struct Case { const char* what; float pressAt; std::vector<float> path; float thresholdDb, rangeDb; };
    // Each degree is 60 / 164 = 0.366 dB, and the result is rounded to whole dB, so +10 degrees
    // gives -30 + 3.66 = -26.34 → -26. Crossing 0 degrees is counted the short way, +20 degrees,
    // giving -22.68 → -23.
    const Case cases[] = {
        { "threshold clockwise", 270.0f, { 280.0f }, -26.0f, 30.0f },        // +10 deg = +3.66 dB
        { "threshold anticlockwise", 270.0f, { 260.0f }, -34.0f, 30.0f },
        { "range clockwise", 90.0f, { 100.0f }, -30.0f, 34.0f },
        { "range anticlockwise", 90.0f, { 80.0f }, -30.0f, 26.0f },
        { "across the top", 350.0f, { 10.0f }, -23.0f, 30.0f },             // +20 deg, not -340
        { "across and back", 350.0f, { 10.0f, 350.0f }, -30.0f, 30.0f },
        { "clamped at 0 dB", 270.0f, { 0.0f, 90.0f, 170.0f }, 0.0f, 30.0f },
    };

    for (const auto& c : cases)
    {
        show (-30.0f, 30.0f);
        press (g.at (c.pressAt, g.r));
        for (auto a : c.path)
            drag (g.at (a, g.r));
        release (g.at (c.path.back(), g.r));

        EXPECT_EQ (dial->thresholdDb, c.thresholdDb) << c.what;
        EXPECT_EQ (dial->rangeDb, c.rangeDb) << c.what;
        EXPECT_FLOAT_EQ (thresholdProbe->db(), c.thresholdDb) << c.what;
        EXPECT_FLOAT_EQ (rangeProbe->db(), c.rangeDb) << c.what;
        nowMs += 100.0;
    }
}

TEST_F (FocusDialInput, DragRepeatsAnUnchangedValueAtMostEvery24MsButSendsEveryChange)
{
    const auto g = ring();
    press (g.at (270.0f, g.r));
    EXPECT_EQ (thresholdProbe->sends, 0) << "a press alone sends nothing";

    // Half a degree adds 0.18 dB, which rounds back to -30, and the first drag sends it anyway.
    drag (g.at (270.5f, g.r)); // still -30 after rounding: the first send of the drag
    EXPECT_EQ (thresholdProbe->sends, 1);

    drag (g.at (271.0f, g.r));
    // The window counts from the last send: 24 ms later a repeat is still held back, and 25 ms
    // later it goes out.
    nowMs += 24.0;
    drag (g.at (271.2f, g.r));
    EXPECT_EQ (thresholdProbe->sends, 1) << "same value within 24 ms";

    nowMs += 1.0;
    drag (g.at (271.4f, g.r));
    EXPECT_EQ (thresholdProbe->sends, 2) << "same value after 25 ms";

    // +5 degrees is 1.83 dB, so -28.17 rounds to -28, a changed value that is sent at once.
    drag (g.at (275.0f, g.r)); // -28: a new whole dB goes out at once
    EXPECT_EQ (thresholdProbe->sends, 3);
    EXPECT_FLOAT_EQ (thresholdProbe->db(), -28.0f);

    release (g.at (275.0f, g.r));
    EXPECT_EQ (log, (std::vector<std::string> { "thr begin", "thr end" }));
}

TEST_F (FocusDialInput, WheelStepsOneDbAndRangeIsInverted)
{
    const auto g = ring();
    const auto onThreshold = g.at (270.0f, g.r);
    const auto onRange = g.at (90.0f, g.r);

    struct Case { const char* what; juce::Point<float> at; float dx, dy; float thresholdDb, rangeDb; };
    // Each wheel event steps exactly one dB, whatever its size, with the sign taken from the
    // larger axis, and from the horizontal one when the two are equal. Range steps the other way.
    // A delta of 0.00005 is ignored.
    const Case cases[] = {
        { "threshold up", onThreshold, 0.0f, 1.0f, -29.0f, 30.0f },
        { "threshold down", onThreshold, 0.0f, -0.5f, -31.0f, 30.0f },
        { "range: positive reads higher", onRange, 0.0f, 1.0f, -30.0f, 29.0f },
        { "range: negative", onRange, 0.0f, -1.0f, -30.0f, 31.0f },
        { "horizontal wins when not smaller", onThreshold, 0.5f, 0.5f, -29.0f, 30.0f },
        { "vertical wins when larger", onThreshold, 0.2f, -0.5f, -31.0f, 30.0f },
        { "too small to count", onThreshold, 0.0f, 0.00005f, -30.0f, 30.0f },
    };

    for (const auto& c : cases)
    {
        show (-30.0f, 30.0f);
        const auto sendsBefore = thresholdProbe->sends + rangeProbe->sends;
        const auto logBefore = log.size();
        turn (c.at, c.dx, c.dy);

        EXPECT_EQ (dial->thresholdDb, c.thresholdDb) << c.what;
        EXPECT_EQ (dial->rangeDb, c.rangeDb) << c.what;
        EXPECT_FLOAT_EQ (thresholdProbe->db(), c.thresholdDb) << c.what;
        EXPECT_FLOAT_EQ (rangeProbe->db(), c.rangeDb) << c.what;

        // A step that moves a value gives one send inside its own begin and end pair. An ignored
        // step gives nothing.
        const auto moved = c.thresholdDb != -30.0f || c.rangeDb != 30.0f;
        EXPECT_EQ (thresholdProbe->sends + rangeProbe->sends - sendsBefore, moved ? 1 : 0) << c.what;
        EXPECT_EQ (log.size() - logBefore, moved ? 2u : 0u) << c.what;
    }
}

TEST_F (FocusDialInput, EveryWheelEventIsAGestureWithASendEvenAtTheEndOfTheRange)
{
    show (0.0f, 30.0f);
    const auto onThreshold = ring().at (352.0f, ring().r);

    // At 0 dB threshold cannot rise, yet each wheel event still sends and brackets itself in a
    // gesture. The drag's 24 ms repeat window does not hold back the second event at the same
    // instant.
    turn (onThreshold, 0.0f, 1.0f);
    turn (onThreshold, 0.0f, 1.0f); // same instant, same value
    EXPECT_EQ (dial->thresholdDb, 0.0f);
    EXPECT_EQ (thresholdProbe->sends, 2);
    EXPECT_EQ (log, (std::vector<std::string> { "thr begin", "thr end", "thr begin", "thr end" }));
}

TEST_F (FocusDialInput, AltClickResetsToTheDefaultInOneGestureAndTheDragDoesNothing)
{
    const auto g = ring();
    struct Case { const char* what; float angle; float thresholdDb, rangeDb; const char* tag; };
    const Case cases[] = {
        { "threshold", 270.0f, -60.0f, 30.0f, "thr" },
        { "range", 90.0f, -30.0f, 0.0f, "rng" },
    };

    // Alt-click resets the handle to -60 dB for threshold or 0 dB for range, in one gesture with
    // one send. dragMode stays 0, so the drag that follows moves nothing.
    for (const auto& c : cases)
    {
        show (-30.0f, 30.0f);
        log.clear();
        const auto sendsBefore = thresholdProbe->sends + rangeProbe->sends;

        press (g.at (c.angle, g.r), true);
        EXPECT_EQ (dial->dragMode, 0) << c.what;
        drag (g.at (c.angle + 30.0f, g.r));
        release (g.at (c.angle + 30.0f, g.r));

        EXPECT_EQ (dial->thresholdDb, c.thresholdDb) << c.what;
        EXPECT_EQ (dial->rangeDb, c.rangeDb) << c.what;
        EXPECT_FLOAT_EQ (thresholdProbe->db(), c.thresholdDb) << c.what;
        EXPECT_FLOAT_EQ (rangeProbe->db(), c.rangeDb) << c.what;
        EXPECT_EQ (thresholdProbe->sends + rangeProbe->sends - sendsBefore, 1) << c.what;
        EXPECT_EQ (log, (std::vector<std::string> { std::string (c.tag) + " begin", std::string (c.tag) + " end" })) << c.what;
    }
}

TEST_F (FocusDialInput, AMissingParameterSelectsItsHandleButChangesNothing)
{
    // With range unbound, a hit still selects its handle, but the drag, the alt-click and the
    // wheel all leave rangeDb at 30 and open no gesture.
    dial->rangeParameter = nullptr;
    const auto g = ring();
    const auto onRange = g.at (90.0f, g.r);

    press (onRange);
    EXPECT_EQ (dial->dragMode, 2);
    drag (g.at (120.0f, g.r));
    release (g.at (120.0f, g.r));
    press (onRange, true);
    turn (onRange, 0.0f, 1.0f);

    EXPECT_EQ (dial->rangeDb, 30.0f);
    EXPECT_EQ (rangeProbe->sends + thresholdProbe->sends, 0);
    EXPECT_TRUE (log.empty());
}

TEST_F (FocusDialInput, ASecondPressDuringADragEndsTheFirstGestureBeforeTheNext)
{
    const auto g = ring();
    press (g.at (270.0f, g.r));
    drag (g.at (280.0f, g.r));
    // A new press while a drag is open ends the old gesture before starting its own. The alt press
    // likewise closes the range gesture before its threshold reset.
    press (g.at (90.0f, g.r)); // the first release never arrived
    drag (g.at (100.0f, g.r));
    press (g.at (270.0f, g.r), true); // an alt press during the second drag
    release (g.at (270.0f, g.r));

    EXPECT_EQ (log, (std::vector<std::string> { "thr begin", "thr end", "rng begin", "rng end",
                                                "thr begin", "thr end" }));
}

TEST_F (FocusDialInput, DestroyingTheDialMidDragEndsItsGesture)
{
    const auto g = ring();
    press (g.at (90.0f, g.r));
    drag (g.at (100.0f, g.r));
    dial.reset();

    EXPECT_EQ (log, (std::vector<std::string> { "rng begin", "rng end" }));
}

TEST_F (FocusDialInput, ASendToOneParameterNeverSuppressesTheOther)
{
    // -30 dB of threshold and 30 dB of range have the same normalised value, 0.5.
    show (-31.0f, 31.0f);
    const auto g = ring();

    // One wheel step puts threshold at -30 dB, normalised 0.5, at the current clock time.
    turn (g.at (270.0f, g.r), 0.0f, 1.0f);
    ASSERT_FLOAT_EQ (thresholdProbe->db(), -30.0f);

    // Within the same millisecond, drag range from 31 to 30 dB.
    const auto rangeHandle = 8.0f + 164.0f * 31.0f / 60.0f;
    // rangeHandle is the angle for 31 dB, 8 + 164 × 31 / 60 = 92.73 degrees, and dragging back by
    // 164 / 60 degrees lowers it by exactly 1 dB.
    press (g.at (rangeHandle, g.r));
    drag (g.at (rangeHandle - 164.0f / 60.0f, g.r)); // exactly 1 dB down
    release (g.at (90.0f, g.r));

    // The range send carries the same normalised value, at the same clock time, as the threshold
    // send just before it, and it must still go out.
    EXPECT_EQ (dial->rangeDb, 30.0f);
    EXPECT_FLOAT_EQ (rangeProbe->db(), 30.0f);
    EXPECT_EQ (rangeProbe->sends, 1);
}
