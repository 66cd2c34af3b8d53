/*
 * Helpers for the dial checks. Ring recomputes from a component's size the scale, centre and
 * radius at which the focus dial draws its ring, so points can be aimed at the ring without asking
 * the dial. mouseEvent and wheel build the synthetic mouse and wheel input that those checks send.
 */
#pragma once

#include "editor/FocusDial.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace dialtest
{
using FocusDial = NewProjectAudioProcessorEditor::FocusDial;

// Where a dial of the given size puts its ring, worked out independently of the dial.
struct Ring
{
    float s, cx, cy, r;

    explicit Ring (const juce::Component& c)
    {
        const auto width = (float) c.getWidth();
        const auto height = (float) c.getHeight();
        // Example: a 340 x 340 dial has s = 1 and w = h = 320, so the centre is (170, 168) and r =
        // 320 x 0.98 x 0.442 ≈ 138.6.
        s = juce::jlimit (0.72f, 1.24f, width / 340.0f);
        // The clamp to zero keeps w, h and so r from going negative on a component smaller than
        // the scaled 20-pixel margin.
        const auto w = juce::jmax (0.0f, width - 20.0f * s);
        const auto h = juce::jmax (0.0f, height - 20.0f * s);
        cx = 10.0f * s + w / 2.0f;
        cy = 10.0f * s + h / 2.0f - 2.0f * s;
        r = juce::jmin (w, h) * 0.98f * 0.442f;
    }

    // Screen angle in degrees, clockwise from the positive x axis.
    juce::Point<float> at (float degrees, float radius) const
    {
        const auto a = degrees * juce::MathConstants<float>::pi / 180.0f;
        return { cx + radius * std::cos (a), cy + radius * std::sin (a) };
    }
};

// A single left-button click on c, with c as both event and originating component and default pen
// values; the mouse-down position and time equal the event's own.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false };
}

inline juce::MouseWheelDetails wheel (float deltaX, float deltaY)
{
    // Value-initialised, so every field but the two deltas stays zero or false.
    juce::MouseWheelDetails d {};
    d.deltaX = deltaX;
    d.deltaY = deltaY;
    return d;
}
} // namespace dialtest
