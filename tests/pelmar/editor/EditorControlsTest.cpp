/*
 * Drives the editor's controls as a user or a host would and checks what reaches the processor and
 * the host: choice button groups, on/off switches, the output knob and its readouts, double-click
 * and Alt-click resets, the filter bars' text boxes, and the timer that copies parameters and
 * meters into the focus dial. The EditorControls fixture opens an editor and attaches a
 * HostRecorder, so each check can count gesture begins, changes and ends per parameter index.
 * FilterBars adds ways to reach a filter slider's text box and points along the bar. Most changes
 * show in the editor only after messages are pumped or the timer is ticked.
 */
#include "WindowTestSupport.h"

#include "editor/FocusDial.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

namespace ids = pelmar::ParamIDs;
using namespace windowtest;

namespace
{
// Clicks a button the way JUCE delivers a click, and lets the message loop run it.
void click (juce::Button& button)
{
    // triggerClick delivers the click asynchronously; the 20 ms pump runs it before the caller
    // reads any state.
    button.triggerClick();
    pumpMessages (20);
}

// Returns the first FocusDial child, or throws if the editor has none.
NewProjectAudioProcessorEditor::FocusDial& findDial (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* dial = dynamic_cast<NewProjectAudioProcessorEditor::FocusDial*> (child))
            return *dial;

    throw std::runtime_error ("no focus dial");
}

// Toggle states in the order of the given texts, so they compare directly with an expected vector.
std::vector<bool> toggleStates (juce::Component& editor, const std::vector<const char*>& texts)
{
    std::vector<bool> states;

    for (auto* text : texts)
        states.push_back (findToggle (editor, text).getToggleState());

    return states;
}

class EditorControls : public ::testing::Test
{
protected:
    // Members initialise in declaration order: editor and host both read open, so open has to stay
    // declared first.
    OpenEditor open;
    NewProjectAudioProcessorEditor& editor = *open.editor;
    HostRecorder host { *open.processor };

    // Parameter index for an ID, the key HostRecorder counts by.
    int index (const char* id) { return parameterIndex (*open.processor, id); }
};
} // namespace

TEST_F (EditorControls, AGroupButtonChangesItsChoiceInOneGestureAndMirrorsIt)
{
    struct Case { const char* button; const char* parameter; float expected; std::vector<const char*> group; std::vector<bool> states; };
    // The cases run in order on one editor and build on each other: release starts on FAST, so MED
    // moves it from 0 to 1, SLOW to 2 and FAST back to 0; EXT and INT do the same for source. The
    // raw value is the button's position in its group.
    const Case cases[] = {
        { "MED", ids::release, 1.0f, { "FAST", "MED", "SLOW" }, { false, true, false } },
        { "SLOW", ids::release, 2.0f, { "FAST", "MED", "SLOW" }, { false, false, true } },
        { "FAST", ids::release, 0.0f, { "FAST", "MED", "SLOW" }, { true, false, false } },
        { "EXT", ids::source, 1.0f, { "INT", "EXT" }, { false, true } },
        { "INT", ids::source, 0.0f, { "INT", "EXT" }, { true, false } },
    };

    for (const auto& c : cases)
    {
        // Clearing the counts lets each case see only its own click.
        host.clear();
        auto& button = findToggle (editor, c.button);
        button.triggerClick();
        pumpMessages (20);

        const auto i = index (c.parameter);
        EXPECT_EQ (open.raw (c.parameter), c.expected) << c.button;
        EXPECT_EQ (host.begins (i), 1) << c.button;
        EXPECT_EQ (host.changes (i), 1) << c.button;
        EXPECT_EQ (host.ends (i), 1) << c.button;
        // A total of one change means the click writes no other parameter besides its own.
        EXPECT_EQ (host.totalChanges(), 1) << c.button;
        EXPECT_EQ (toggleStates (editor, c.group), c.states) << c.button;
    }
}

TEST_F (EditorControls, ClickingTheSelectedButtonChangesNothing)
{
    // Both groups start on their first button, FAST and INT.
    ASSERT_TRUE (findToggle (editor, "FAST").getToggleState());

    click (findToggle (editor, "FAST"));
    click (findToggle (editor, "INT"));

    // Clicking a selected button sends no gesture and does not deselect it.
    EXPECT_EQ (host.totalChanges(), 0);
    EXPECT_EQ (host.begins (index (ids::release)) + host.begins (index (ids::source)), 0);
    EXPECT_EQ (toggleStates (editor, { "FAST", "MED", "SLOW", "INT", "EXT" }),
               (std::vector<bool> { true, false, false, true, false }));
}

TEST_F (EditorControls, ChoicesSetFromOutsideShowOnTheButtonsAfterATick)
{
    open.setParameter (ids::release, 2.0f); // host automation to "Slow"
    tick (editor);
    EXPECT_EQ (toggleStates (editor, { "FAST", "MED", "SLOW" }), (std::vector<bool> { false, false, true }));

    // A restored state with the external detector.
    NewProjectAudioProcessor other;
    other.parameters.getParameter (ids::source)->setValueNotifyingHost (1.0f);
    juce::MemoryBlock block;
    other.getStateInformation (block);
    open.processor->setStateInformation (block.getData(), (int) block.getSize());
    pumpMessages (20);
    tick (editor);

    EXPECT_EQ (toggleStates (editor, { "INT", "EXT" }), (std::vector<bool> { false, true }));
}

TEST_F (EditorControls, SwitchesToggleTheirParameterInOneGesturePerClick)
{
    for (const auto* id : { ids::ducking, ids::listen, ids::bypass })
    {
        // Button texts are the IDs upper-cased, except ducking, whose button reads DUCK.
        const auto text = juce::String (id) == ids::ducking ? "DUCK" : juce::String (id).toUpperCase();
        auto& button = findToggle (editor, text);

        host.clear();
        click (button);
        EXPECT_EQ (open.raw (id), 1.0f) << text;
        EXPECT_TRUE (button.getToggleState()) << text;

        click (button);
        EXPECT_EQ (open.raw (id), 0.0f) << text;
        // Two clicks make two complete gestures, one each.
        EXPECT_EQ (host.begins (index (id)), 2) << text;
        EXPECT_EQ (host.ends (index (id)), 2) << text;
        EXPECT_EQ (host.changes (index (id)), 2) << text;
    }
}

TEST_F (EditorControls, TheOutputReadoutShowsMagnitudeAndSign)
{
    struct Case { float output; const char* value; const char* sign; };
    // The value label shows only the magnitude and the sign label the sign, with "0" for zero; a
    // whole value shows no decimal, as 12 becomes "12 dB" while 3.5 becomes "3.5 dB".
    const Case cases[] = {
        { 0.0f, "0 dB", "0" },
        { -0.1f, "0.1 dB", "-" },
        { 3.5f, "3.5 dB", "+" },
        { -18.0f, "18 dB", "-" },
        { 12.0f, "12 dB", "+" },
    };

    auto& valueLabel = findOutputValueLabel (editor);
    auto& signLabel = findOutputSignLabel (editor);
    // Before any case the output sits at its default of 0.
    EXPECT_EQ (valueLabel.getText(), "0 dB");
    EXPECT_EQ (signLabel.getText(), "0");

    for (const auto& c : cases)
    {
        open.setParameter (ids::output, c.output);
        tick (editor);
        EXPECT_EQ (valueLabel.getText(), c.value) << c.output;
        EXPECT_EQ (signLabel.getText(), c.sign) << c.output;
    }
}

TEST_F (EditorControls, TheOutputKnobMovesInWholeDecibels)
{
    auto& knob = findSlider (editor, "output");
    // With an interval of 1, 2.6 snaps to 3 before reaching the parameter; the synchronous
    // notification updates it before the check.
    knob.setValue (2.6, juce::sendNotificationSync);
    EXPECT_EQ (open.raw (ids::output), 3.0f);
    EXPECT_EQ (knob.getInterval(), 1.0);
}

TEST_F (EditorControls, ADoubleClickPutsTheKnobsBackToTheirDefaults)
{
    open.setParameter (ids::output, 5.0f);
    open.setParameter (ids::delay, 10.0f);

    for (const auto* name : { "output", "delay" })
    {
        auto& knob = findSlider (editor, name);
        // A click count of 2 is delivered straight to mouseDoubleClick.
        knob.mouseDoubleClick (mouseEventFor (knob, knob.getLocalBounds().getCentre().toFloat(),
                                              juce::ModifierKeys::leftButtonModifier, 2));
    }

    // Both knobs' defaults are 0.
    EXPECT_EQ (open.raw (ids::output), 0.0f);
    EXPECT_EQ (open.raw (ids::delay), 0.0f);
}

TEST_F (EditorControls, TheTimerFeedsTheDialFromMetersAndParameters)
{
    auto& dial = findDial (editor);

    open.setParameter (ids::threshold, -24.0f);
    open.setParameter (ids::range, 18.0f);
    // The meter fields are written directly on the processor; one tick copies them and the
    // parameters into the dial.
    open.processor->inputLevelDb = -12.0f;
    open.processor->outputLevelDb = -30.0f;
    open.processor->gainReductionDb = -11.0f;
    tick (editor);

    EXPECT_EQ (dial.thresholdDb, -24.0f);
    EXPECT_EQ (dial.rangeDb, 18.0f);
    EXPECT_EQ (dial.levelDb, -12.0f);
    EXPECT_EQ (dial.dialGainReductionDb, -11.0f);
    EXPECT_FLOAT_EQ (dial.activity, 0.25f * 0.12f);            // target (30/60) x (11/22), rising
    // reductionAmount starts at 0 and moves 7.5 % of the way to 11 / 60 in one tick: 0.01375.
    EXPECT_FLOAT_EQ (dial.reductionAmount, 11.0f / 60.0f * 0.075f);

    // Falling activity eases more slowly.
    open.processor->outputLevelDb = -60.0f;
    const auto before = dial.activity;
    tick (editor);
    // The expected value implies a target of 0 at -60 dB output; falling covers 7 % of the gap per
    // tick, against 12 % rising.
    EXPECT_FLOAT_EQ (dial.activity, before - before * 0.07f);
}

TEST_F (EditorControls, TheTimerNeverMovesTheHandleBeingDragged)
{
    auto& dial = findDial (editor);
    // With dragMode 1 the tick leaves thresholdDb as it is but still updates rangeDb; dragMode 0
    // lets it follow the parameter again.
    dial.dragMode = 1;
    dial.thresholdDb = -20.0f;

    open.setParameter (ids::threshold, -40.0f);
    open.setParameter (ids::range, 30.0f);
    tick (editor);

    EXPECT_EQ (dial.thresholdDb, -20.0f);
    EXPECT_EQ (dial.rangeDb, 30.0f);

    dial.dragMode = 0;
    tick (editor);
    EXPECT_EQ (dial.thresholdDb, -40.0f);
}

TEST_F (EditorControls, TheParticleSwitchReachesTheDialOnTheNextTick)
{
    auto& dial = findDial (editor);
    // After a tick at the default parameter value, particles are on.
    tick (editor);
    EXPECT_TRUE (dial.particlesEnabled);

    open.setParameter (ids::particles, 0.0f);
    tick (editor);
    EXPECT_FALSE (dial.particlesEnabled);
}

//==============================================================================
namespace
{
// Adds helpers for reaching a filter slider's text box and addressing points along its bar.
class FilterBars : public EditorControls
{
protected:
    // The slider's first Label child is taken as its text box; throws if there is none.
    juce::Label& textBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        throw std::runtime_error ("no text box");
    }

    // A point at a proportion of the bar's width at mid height, expressed in the target's
    // coordinates, so the same bar position can arrive as an event on the bar or on its text box.
    // On a 200-wide bar, 0.8 gives x = 160.
    juce::Point<float> pointAtProportion (juce::Component& target, juce::Slider& bar, double proportion)
    {
        const auto x = (float) (proportion * bar.getWidth());
        return target.getLocalPoint (&bar, juce::Point<float> (x, (float) bar.getHeight() / 2.0f));
    }
};
} // namespace

TEST_F (FilterBars, AltClickRestoresTheDefaultInOneGestureFromTheBarOrItsText)
{
    struct Case { const char* name; const char* id; float start; float expected; bool onText; };
    // The start values lie away from the defaults of 20 Hz and 15 kHz, so a reset is visible.
    const Case cases[] = {
        { "highPass", ids::highPass, 400.0f, 20.0f, false },
        { "lowPass", ids::lowPass, 5000.0f, 15000.0f, false },
        { "highPass", ids::highPass, 400.0f, 20.0f, true },
        { "lowPass", ids::lowPass, 5000.0f, 15000.0f, true },
    };

    for (const auto& c : cases)
    {
        auto& bar = findSlider (editor, c.name);
        open.setParameter (c.id, c.start);
        host.clear();

        // The event always goes to bar.mouseDown, but with the text box as its component in the
        // text cases, so the slider has to handle input that starts on its own text.
        juce::Component& target = c.onText ? static_cast<juce::Component&> (textBoxOf (bar)) : bar;
        const auto where = pointAtProportion (target, bar, 0.8);
        const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        bar.mouseDown (mouseEventFor (target, where, altClick));

        EXPECT_EQ (open.raw (c.id), c.expected) << c.name << (c.onText ? " text" : " bar");
        EXPECT_EQ (bar.getValue(), c.expected) << c.name;
        EXPECT_EQ (host.begins (index (c.id)), 1);
        EXPECT_EQ (host.ends (index (c.id)), 1);
        EXPECT_EQ (host.changes (index (c.id)), 1);
        // The reset leaves no button held down, so no drag follows it.
        EXPECT_FALSE (bar.isMouseButtonDown());

        // The mouse-up only closes the click for the next case; the counts were already checked.
        bar.mouseUp (mouseEventFor (target, where, altClick));
    }
}

TEST_F (FilterBars, AClickOrADragFromTheTextSetsTheValueAtThePointer)
{
    auto& bar = findSlider (editor, "highPass");
    auto& text = textBoxOf (bar);

    bar.mouseDown (mouseEventFor (text, pointAtProportion (text, bar, 0.25)));
    // A 1 Hz tolerance absorbs rounding in the value-to-position mapping.
    EXPECT_NEAR (open.raw (ids::highPass), bar.proportionOfLengthToValue (0.25), 1.0);

    bar.mouseDrag (mouseEventFor (text, pointAtProportion (text, bar, 0.75)));
    bar.mouseUp (mouseEventFor (text, pointAtProportion (text, bar, 0.75)));
    EXPECT_NEAR (open.raw (ids::highPass), bar.proportionOfLengthToValue (0.75), 1.0);

    const auto i = index (ids::highPass);
    // Down, drag and up together make one gesture.
    EXPECT_EQ (host.begins (i), 1);
    EXPECT_EQ (host.ends (i), 1);
}

TEST_F (FilterBars, ADoubleClickOpensTheValueForTypingAndAnAltDoubleClickDoesNot)
{
    // Typing, Return, Escape and focus loss need a window with the keyboard focus; they are
    // tested in EditorFocusTest. Here no edit may start or end by itself.
    auto& bar = findSlider (editor, "lowPass");
    auto& text = textBoxOf (bar);
    const auto centre = bar.getLocalBounds().getCentre().toFloat();

    // The text never starts an edit by itself, so a click on it drags like the bar.
    EXPECT_FALSE (text.isEditableOnSingleClick());
    EXPECT_FALSE (text.isEditableOnDoubleClick());

    const juce::ModifierKeys altClick (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    bar.mouseDoubleClick (mouseEventFor (bar, centre, altClick, 2));
    // An Alt double-click opens no text editor.
    EXPECT_EQ (text.getCurrentTextEditor(), nullptr);

    bar.mouseDoubleClick (mouseEventFor (bar, centre, juce::ModifierKeys::leftButtonModifier, 2));
    auto* typing = text.getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    // The box opens on the low-pass default, all of it selected so that typing replaces it.
    EXPECT_EQ (typing->getText(), "15.0 kHz");
    EXPECT_EQ (typing->getHighlightedRegion(), juce::Range<int> (0, typing->getText().length()));
    EXPECT_EQ (typing->findColour (juce::TextEditor::highlightColourId), juce::Colour (0x407de1b1));
    // Opening the box for typing writes no parameter.
    EXPECT_EQ (host.totalChanges(), 0);
}

TEST_F (FilterBars, ADoubleClickDoesNotResetTheBar)
{
    open.setParameter (ids::highPass, 400.0f);
    auto& bar = findSlider (editor, "highPass");
    bar.mouseDoubleClick (mouseEventFor (bar, bar.getLocalBounds().getCentre().toFloat(),
                                         juce::ModifierKeys::leftButtonModifier, 2));
    // Unlike the knobs, a bar keeps its value on a double-click; the bars reset on Alt-click
    // instead.
    EXPECT_EQ (open.raw (ids::highPass), 400.0f);
}
