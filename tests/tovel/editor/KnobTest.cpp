/*
 * Tests the animated knob's own wheel stepping, its direction inversion for the wheel and for
 * drags, and the helper that gives a slider's position as a proportion of its range. With a wheel
 * step set, wheel deltas gather in an accumulator, whole steps move the value by the step, and the
 * remainder stays for the next event. The value is clamped to the range while the accumulator
 * still gives up every step it took.
 */
#include "editor/TovelAnimatedKnob.h"
#include "editor/TovelValueProportion.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Wheel
{
    float dx, dy;
    bool reversed = false;
};

// Reports a plain, non-smooth, non-inertial wheel event, so only the deltas and the reversed flag
// vary.
juce::MouseWheelDetails details (const Wheel& w)
{
    juce::MouseWheelDetails d;
    d.deltaX = w.dx;
    d.deltaY = w.dy;
    d.isReversed = w.reversed;
    d.isSmooth = false;
    d.isInertial = false;
    return d;
}

// The 100 x 100 size puts the test point (50, 50) at the centre. The value is set without
// notification so that setup fires no callback.
void setUpKnob (TovelAnimatedKnob& knob, double maximum, double value)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, maximum, 1.0);
    knob.setValue (value, juce::dontSendNotification);
    knob.setSize (100, 100);
}
} // namespace

TEST (TovelAnimatedKnob, WheelStepsGatherDeltasInTheAccumulator)
{
    struct Case
    {
        const char* what;
        double start;
        bool invert;
        std::vector<Wheel> events;
        double value;
        float accumulator;
    };

    // In these cases each step uses 0.234375 of delta: 0.25 gives one step with 0.015625 left, and
    // 0.5 gives two steps with 0.03125 left. A horizontal delta that is larger counts as negative,
    // so dx 0.3 gives one step down and leaves -0.065625. Inversion and a reversed wheel each flip
    // the sign, and the two together cancel.
    const Case cases[] {
        { "two steps, limited at the top", 101, false, { { 0, 0.5f } }, 102, 0.03125f },
        { "small deltas add up", 50, false, { { 0, 0.1f }, { 0, 0.15f } }, 51, 0.015625f },
        { "opposite deltas cancel", 50, false, { { 0, 0.2f }, { 0, -0.2f } }, 50, 0.0f },
        { "rightward scroll turns down", 50, false, { { 0.3f, 0.1f } }, 49, -0.065625f },
        { "a tie goes to the vertical delta", 50, false, { { 0.25f, 0.25f } }, 51, 0.015625f },
        { "inverted knob", 50, true, { { 0, 0.25f } }, 49, -0.015625f },
        { "reversed wheel", 50, false, { { 0, 0.25f, true } }, 49, -0.015625f },
        { "reversed wheel on an inverted knob", 50, true, { { 0, 0.25f, true } }, 51, 0.015625f },
        { "limited at the bottom", 1, false, { { 0, -0.5f } }, 0, -0.03125f },
        { "a remainder counts towards the next gesture", 50, false, { { 0, 0.2f }, { 0, 0.2f }, { 0, 0.1f } }, 52, 0.03125f },
    };

    for (const auto& c : cases)
    {
        TovelAnimatedKnob knob;
        setUpKnob (knob, 102.0, c.start);
        // Each whole step changes the value by 1.
        knob.wheelStep = 1.0;
        knob.invertDirection = c.invert;

        for (const auto& w : c.events)
            knob.mouseWheelMove (makeMouseEvent (knob, { 50, 50 }, { 50, 50 }), details (w));

        EXPECT_EQ (knob.getValue(), c.value) << c.what;
        EXPECT_NEAR (knob.wheelAccumulator, c.accumulator, 1.0e-6f) << c.what;
    }
}

TEST (TovelAnimatedKnob, WheelStepNotifiesListenersBeforeReturning)
{
    TovelAnimatedKnob knob;
    setUpKnob (knob, 100.0, 10.0);
    knob.wheelStep = 5.0;
    int changes = 0;
    knob.onValueChange = [&] { ++changes; };

    // Two steps of 5 take the value from 10 to 20 with a single change callback.
    knob.mouseWheelMove (makeMouseEvent (knob, { 50, 50 }, { 50, 50 }), details ({ 0, 0.5f }));
    EXPECT_EQ (knob.getValue(), 20.0);
    EXPECT_EQ (changes, 1);

    // Stepping does not depend on the knob being enabled.
    knob.setEnabled (false);
    // The disabled knob still takes one step, from 20 to 25.
    knob.mouseWheelMove (makeMouseEvent (knob, { 50, 50 }, { 50, 50 }), details ({ 0, 0.25f }));
    EXPECT_EQ (knob.getValue(), 25.0);
}

// With no wheel step set, the slider's own wheel handling moves the value and the accumulator
// stays 0. Inversion mirrors the change exactly around the start value.
TEST (TovelAnimatedKnob, WithoutStepsInversionReversesJucesWheel)
{
    TovelAnimatedKnob plain, inverted;
    setUpKnob (plain, 100.0, 50.0);
    setUpKnob (inverted, 100.0, 50.0);
    inverted.invertDirection = true;

    const auto time = juce::Time::getCurrentTime();
    const juce::ModifierKeys noButtons;
    plain.mouseWheelMove (makeMouseEvent (plain, { 50, 50 }, { 50, 50 }, 1, time, noButtons), details ({ 0, 0.25f }));
    inverted.mouseWheelMove (makeMouseEvent (inverted, { 50, 50 }, { 50, 50 }, 1, time, noButtons), details ({ 0, 0.25f }));

    EXPECT_GT (plain.getValue(), 50.0);
    EXPECT_LT (inverted.getValue(), 50.0);
    EXPECT_DOUBLE_EQ (plain.getValue() - 50.0, 50.0 - inverted.getValue());
    EXPECT_EQ (inverted.wheelAccumulator, 0.0f);
}

// A drag up or to the right raises the value on a normal knob and lowers it on an inverted one.
TEST (TovelAnimatedKnob, InversionReversesTheDrag)
{
    for (const auto invert : { false, true })
    {
        TovelAnimatedKnob knob;
        setUpKnob (knob, 100.0, 50.0);
        knob.invertDirection = invert;

        const juce::Point<float> down (50, 50);
        knob.mouseDown (makeMouseEvent (knob, down, down));
        knob.mouseDrag (makeMouseEvent (knob, { 50, 20 }, down));   // upward
        const auto afterUp = knob.getValue();
        knob.mouseUp (makeMouseEvent (knob, { 50, 20 }, down));

        if (invert)
            EXPECT_LT (afterUp, 50.0);
        else
            EXPECT_GT (afterUp, 50.0);

        knob.setValue (50.0, juce::dontSendNotification);
        knob.mouseDown (makeMouseEvent (knob, down, down));
        knob.mouseDrag (makeMouseEvent (knob, { 80, 50 }, down));   // rightward
        knob.mouseUp (makeMouseEvent (knob, { 80, 50 }, down));

        if (invert)
            EXPECT_LT (knob.getValue(), 50.0);
        else
            EXPECT_GT (knob.getValue(), 50.0);
    }
}

TEST (TovelValueProportion, ProportionOfTheRange)
{
    juce::Slider slider;
    slider.setRange (20.0, 120.0, 0.0);

    slider.setValue (45.0);
    // (45 - 20) / (120 - 20) = 0.25.
    EXPECT_FLOAT_EQ (getValueProportion (slider), 0.25f);
    slider.setValue (20.0);
    EXPECT_EQ (getValueProportion (slider), 0.0f);
    slider.setValue (120.0);
    EXPECT_EQ (getValueProportion (slider), 1.0f);

    // An empty range reads as 0.
    juce::Slider flat;
    // A range whose ends are equal gives 0 instead of dividing by zero.
    flat.setRange (5.0, 5.0, 0.0);
    EXPECT_EQ (getValueProportion (flat), 0.0f);
}
