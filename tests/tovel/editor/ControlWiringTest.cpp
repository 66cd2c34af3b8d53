// The knobs, switches, lamp and readouts bound to the processor's parameters.

#include "engine/TovelParameters.h"

#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace juce
{
// The Linux message loop's single step, which JUCE keeps internal; the tests pump the
// loop with it since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using windowtest::OpenEditor;
using windowtest::ParameterLog;
using Probe = TovelEditorProbe;
namespace ids = tovel::ParamIDs;

namespace
{
struct KnobCase
{
    const char* parameterID;
    TovelAnimatedKnob& (*knob) (TovelAudioProcessorEditor&);
    double maximum, defaultValue;
    bool inverted;
};

// Each knob's table row: every knob's range starts at 0 and moves in steps of 1, checked below.
// Only the emphasis knob runs inverted, so one wheel notch from 1 takes it to 0 instead of 2.
const KnobCase knobCases[] = {
    { ids::gain, &Probe::gainKnob, 102.0, 36.0, false },
    { ids::peakReduct, &Probe::peakKnob, 102.0, 46.0, false },
    { ids::mix, &Probe::mixKnob, 100.0, 100.0, false },
    { ids::meter, &Probe::meterModeKnob, 2.0, 1.0, false },
    { ids::emphasis, &Probe::hfKnob, 100.0, 0.0, true },
};

// Builds a mouse event on `c` at `at`, with the press at `down`, using the current time. The
// defaults are a single left-button click, so callers pass modifiers and a click count only for
// double or alt clicks.
juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> at, juce::Point<float> down,
                          juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), int clicks = 1)
{
    return makeMouseEvent (c, at, down, clicks, juce::Time::getCurrentTime(), mods);
}

// Dispatches queued messages one at a time until `done` holds, and returns false once `limitMs`
// has passed. A `done` that already holds returns true without dispatching anything. When the
// queue is empty it sleeps 1 ms rather than spinning, so asynchronous updates posted from other
// threads get time to arrive.
bool pumpUntil (const std::function<bool()>& done, int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}
} // namespace

TEST (TovelEditorWiring, KnobsAreSetUpAsRotaryControlsWithTheirParametersRanges)
{
    OpenEditor editor;

    for (const auto& c : knobCases)
    {
        auto& knob = c.knob (*editor);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << c.parameterID;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << c.parameterID;
        EXPECT_EQ (knob.getMinimum(), 0.0) << c.parameterID;
        EXPECT_EQ (knob.getMaximum(), c.maximum) << c.parameterID;
        EXPECT_EQ (knob.getInterval(), 1.0) << c.parameterID;
        EXPECT_EQ (knob.getDoubleClickReturnValue(), c.defaultValue) << c.parameterID;
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled()) << c.parameterID;
        // The editor was just opened on a fresh processor, so each knob must show its parameter's
        // default.
        EXPECT_EQ (knob.getValue(), c.defaultValue) << c.parameterID;
        EXPECT_FALSE (knob.getWantsKeyboardFocus()) << c.parameterID;
        EXPECT_EQ (knob.wheelStep, 1.0) << c.parameterID;
        EXPECT_EQ (knob.invertDirection, c.inverted) << c.parameterID;
    }
}

TEST (TovelEditorWiring, DraggingOrWheelingAKnobMovesItsParameterInsideAGesture)
{
    OpenEditor editor;

    for (const auto& c : knobCases)
    {
        // Start from the middle of the range so both directions have room.
        windowtest::setPlain (editor.processor, c.parameterID, (float) c.maximum / 2.0f);
        auto& knob = c.knob (*editor);
        // The drag checks below rely on starting from the middle, so the test stops here if the
        // knob did not follow the host's setting.
        ASSERT_EQ (knob.getValue(), c.maximum / 2.0) << c.parameterID;

        {
            // The log is created after the setup change so that it records only what the mouse
            // does. A drag must produce exactly one begin and one end, with every change in
            // between.
            ParameterLog log (windowtest::parameter (editor.processor, c.parameterID));
            const auto centre = knob.getLocalBounds().getCentre().toFloat();
            const auto above = centre.translated (0.0f, -150.0f);
            // The press is at the centre and the drag ends 150 px above it, far enough to leave
            // the middle value whatever the knob's sensitivity.
            knob.mouseDown (eventOn (knob, centre, centre));
            knob.mouseDrag (eventOn (knob, above, centre));
            knob.mouseUp (eventOn (knob, above, centre));

            EXPECT_NE (knob.getValue(), c.maximum / 2.0) << c.parameterID;
            EXPECT_EQ (windowtest::plain (editor.processor, c.parameterID), (float) knob.getValue()) << c.parameterID;
            EXPECT_EQ (log.count ("begin"), 1) << c.parameterID;
            EXPECT_EQ (log.count ("end"), 1) << c.parameterID;
            EXPECT_TRUE (log.changedOnlyInsideGestures()) << c.parameterID;
        }

        {
            // Starting at 1 lets one notch of `wheelDeltaPerStep` land on a value that shows its
            // direction: 2 for a normal knob, 0 for the inverted one.
            windowtest::setPlain (editor.processor, c.parameterID, 1.0f);
            ParameterLog log (windowtest::parameter (editor.processor, c.parameterID));
            juce::MouseWheelDetails notch {};
            notch.deltaY = TovelAnimatedKnob::wheelDeltaPerStep;
            knob.mouseWheelMove (eventOn (knob, {}, {}), notch);

            EXPECT_EQ (windowtest::plain (editor.processor, c.parameterID), c.inverted ? 0.0f : 2.0f) << c.parameterID;
            EXPECT_TRUE (log.changedOnlyInsideGestures()) << c.parameterID;
        }
    }
}

TEST (TovelEditorWiring, DoubleClickOrAltClickReturnsAKnobToItsDefault)
{
    OpenEditor editor;

    for (const auto& c : knobCases)
    {
        auto& knob = c.knob (*editor);
        const juce::Point<float> centre (5.0f, 5.0f);

        // 2 differs from every default in the table, so a return to the default is always a
        // visible change.
        windowtest::setPlain (editor.processor, c.parameterID, 2.0f);
        knob.mouseDoubleClick (eventOn (knob, centre, centre, juce::ModifierKeys::leftButtonModifier, 2));
        EXPECT_EQ (windowtest::plain (editor.processor, c.parameterID), (float) c.defaultValue) << c.parameterID;

        windowtest::setPlain (editor.processor, c.parameterID, 2.0f);
        const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        // An alt-click needs only the press and the release, with no drag, to reset the knob.
        knob.mouseDown (eventOn (knob, centre, centre, altClick));
        knob.mouseUp (eventOn (knob, centre, centre, altClick));
        EXPECT_EQ (windowtest::plain (editor.processor, c.parameterID), (float) c.defaultValue) << c.parameterID;
    }
}

TEST (TovelEditorWiring, HostChangesMoveTheWidgets)
{
    OpenEditor editor;

    // These host settings are checked right after they are made, without pumping messages. Changes
    // made on the message thread must therefore reach the widgets synchronously.
    windowtest::setPlain (editor.processor, ids::gain, 80.0f);
    windowtest::setPlain (editor.processor, ids::peakReduct, 0.0f);
    windowtest::setPlain (editor.processor, ids::mix, 42.0f);
    windowtest::setPlain (editor.processor, ids::meter, 2.0f);
    windowtest::setPlain (editor.processor, ids::emphasis, 60.0f);
    windowtest::setPlain (editor.processor, ids::compLimit, 1.0f);

    EXPECT_EQ (Probe::gainKnob (*editor).getValue(), 80.0);
    EXPECT_EQ (Probe::peakKnob (*editor).getValue(), 0.0);
    EXPECT_EQ (Probe::mixKnob (*editor).getValue(), 42.0);
    EXPECT_EQ (Probe::meterModeKnob (*editor).getValue(), 2.0);
    EXPECT_EQ (Probe::hfKnob (*editor).getValue(), 60.0);
    EXPECT_TRUE (Probe::compLimitToggle (*editor).getToggleState());

    // Automation played from another thread reaches the knob on the message thread.
    std::thread automation ([&] { windowtest::setPlain (editor.processor, ids::mix, 7.0f); });
    automation.join();
    // A change made on another thread reaches the knob only through the message queue, so the test
    // pumps until it arrives.
    EXPECT_TRUE (pumpUntil ([&] { return Probe::mixKnob (*editor).getValue() == 7.0; }));

    // Clicking the lever sets its parameter, inside a gesture.
    ParameterLog log (windowtest::parameter (editor.processor, ids::compLimit));
    auto& lever = Probe::compLimitToggle (*editor);
    lever.triggerClick();
    // The lever started at 1 after the earlier setting, so a click must turn it to 0.
    // `triggerClick` only posts the click, so the result needs the loop pumped.
    EXPECT_TRUE (pumpUntil ([&] { return windowtest::plain (editor.processor, ids::compLimit) == 0.0f; }));
    EXPECT_TRUE (log.changedOnlyInsideGestures());
}

TEST (TovelEditorWiring, LampFollowsThePowerSwitch)
{
    {
        OpenEditor editor; // power is on by default
        EXPECT_TRUE (Probe::powerButton (*editor).getToggleState());
        // `targetBrightness` is checked rather than the drawn brightness, so a fade does not have
        // to finish.
        EXPECT_EQ (Probe::powerLed (*editor).targetBrightness, 1.0f);

        windowtest::setPlain (editor.processor, ids::power, 0.0f);
        EXPECT_FALSE (Probe::powerButton (*editor).getToggleState());
        EXPECT_EQ (Probe::powerLed (*editor).targetBrightness, 0.0f);

        // A click on the switch turns the unit on again.
        Probe::powerButton (*editor).triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return windowtest::plain (editor.processor, ids::power) == 1.0f; }));
        EXPECT_EQ (Probe::powerLed (*editor).targetBrightness, 1.0f);
    }

    // Opened with the power off, the lamp's target stays dark.
    OpenEditor editor;
    editor.close();
    // The power is turned off while no editor exists, which checks that the constructor reads the
    // parameter rather than waiting for a change.
    windowtest::setPlain (editor.processor, ids::power, 0.0f);
    editor.open();
    EXPECT_FALSE (Probe::powerButton (*editor).getToggleState());
    EXPECT_EQ (Probe::powerLed (*editor).targetBrightness, 0.0f);
}

TEST (TovelEditorWiring, ReadoutsShowAndSetTheirKnobs)
{
    OpenEditor editor;

    struct Case
    {
        TovelReadoutField& (*readout) (TovelAudioProcessorEditor&);
        TovelAnimatedKnob& (*knob) (TovelAudioProcessorEditor&);
        const char* parameterID;
        double knobValue;
        const char* shown;
        const char* typed;
        double typedKnobValue;
    };

    // Case fields are: the readout, its knob, the parameter, the knob value set first, the text
    // shown when editing opens, the text typed, and the knob value expected after. For gain and
    // peak, the shown value is the knob minus 1, floored at 0 and capped at 100: 51 shows "50" and
    // 102 shows "100". Typing adds 1 back, capped at 101: "35" gives 36 and "250" gives 101.
    // Emphasis and mix show and take their value as it is, and "999" caps at 100.
    const Case cases[] = {
        { &Probe::gainReadout, &Probe::gainKnob, ids::gain, 0, "0", "0", 1 },
        { &Probe::gainReadout, &Probe::gainKnob, ids::gain, 1, "0", "100", 101 },
        { &Probe::gainReadout, &Probe::gainKnob, ids::gain, 101, "100", "250", 101 },
        { &Probe::gainReadout, &Probe::gainKnob, ids::gain, 102, "100", "007", 8 },
        { &Probe::gainReadout, &Probe::gainKnob, ids::gain, 51, "50", "35", 36 },
        { &Probe::peakReadout, &Probe::peakKnob, ids::peakReduct, 67, "66", "0", 1 },
        { &Probe::peakReadout, &Probe::peakKnob, ids::peakReduct, 102, "100", "45", 46 },
        { &Probe::hfReadout, &Probe::hfKnob, ids::emphasis, 37, "37", "60", 60 },
        { &Probe::hfReadout, &Probe::hfKnob, ids::emphasis, 100, "100", "999", 100 },
        { &Probe::mixReadout, &Probe::mixKnob, ids::mix, 42, "42", "0", 0 },
        { &Probe::mixReadout, &Probe::mixKnob, ids::mix, 0, "0", "100", 100 },
    };

    for (const auto& c : cases)
    {
        auto& readout = c.readout (*editor);
        auto& knob = c.knob (*editor);
        // The value is set before editing opens so that the shown text reflects it.
        windowtest::setPlain (editor.processor, c.parameterID, (float) c.knobValue);

        readout.mouseDoubleClick (eventOn (readout, { 2.0f, 2.0f }, { 2.0f, 2.0f }, juce::ModifierKeys::leftButtonModifier, 2));
        ASSERT_TRUE (readout.isEditing()) << c.parameterID;
        EXPECT_EQ (readout.getTextEditor().getText(), c.shown) << c.parameterID << " at " << c.knobValue;

        // The log starts after the setup so that only the typed entry is judged.
        ParameterLog log (windowtest::parameter (editor.processor, c.parameterID));
        readout.getTextEditor().setText (c.typed, false);
        readout.finishEditing (true);

        EXPECT_EQ (knob.getValue(), c.typedKnobValue) << c.parameterID << " typed " << c.typed;
        EXPECT_EQ (windowtest::plain (editor.processor, c.parameterID), (float) c.typedKnobValue) << c.parameterID;
        // When the typed value clamps to the value already set, no event at all may reach the
        // host. That happens for gain at 101 typed "250" and for emphasis at 100 typed "999".
        if (c.typedKnobValue == c.knobValue)
            EXPECT_TRUE (log.events.empty()) << c.parameterID << " typed " << c.typed;
        else
            EXPECT_TRUE (log.changedOnlyInsideGestures()) << c.parameterID << " typed " << c.typed;
    }

    // The meter-mode knob has no readout: four fields in all.
    int readouts = 0;
    // Only the editor's direct children are counted, so a readout inside another component would
    // not be found.
    for (auto* child : editor->getChildren())
        readouts += dynamic_cast<TovelReadoutField*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (readouts, 4);
}
