#include "editor/TovelAnimatedKnob.h"

#include <cmath>

TovelAnimatedKnob::TovelAnimatedKnob()
{
    setWantsKeyboardFocus (false);
}

TovelAnimatedKnob::~TovelAnimatedKnob() = default;

void TovelAnimatedKnob::mouseDown (const juce::MouseEvent& e)
{
    juce::Slider::mouseDown (e);
}

void TovelAnimatedKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! invertDirection)
    {
        juce::Slider::mouseDrag (e);
        return;
    }

    // Mirroring the pointer about the press point reverses every drag direction.
    juce::Slider::mouseDrag (e.withNewPosition (e.mouseDownPosition * 2.0f - e.position));
}

void TovelAnimatedKnob::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
}

void TovelAnimatedKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheelStep > 0.0)
    {
        // The dominant axis decides; a sideways scroll to the right turns the knob down.
        auto delta = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

        if (wheel.isReversed)
            delta = -delta;

        if (invertDirection)
            delta = -delta;

        wheelAccumulator += delta;

        const auto steps = (int) std::floor (std::abs (wheelAccumulator) / wheelDeltaPerStep);

        if (steps == 0)
            return;

        const auto sign = wheelAccumulator < 0.0f ? -1.0f : 1.0f;
        wheelAccumulator -= (float) steps * wheelDeltaPerStep * sign;

        auto value = getValue() + (double) sign * wheelStep * (double) steps;
        value = value < getMinimum() ? getMinimum() : std::min (value, getMaximum());

        // One wheel step is one complete change gesture for the host, as a drag is.
        const juce::Slider::ScopedDragNotification gesture (*this);
        setValue (value, juce::sendNotificationSync);
        return;
    }

    if (invertDirection)
    {
        auto reversed = wheel;
        reversed.deltaX = -wheel.deltaX;
        reversed.deltaY = -wheel.deltaY;
        juce::Slider::mouseWheelMove (e, reversed);
        return;
    }

    juce::Slider::mouseWheelMove (e, wheel);
}

void TovelAnimatedKnob::valueChanged()
{
    repaint();
}
