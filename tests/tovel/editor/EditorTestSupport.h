/*
 * Builds a mouse event aimed at one component, so tests can call that component's mouse handlers
 * directly without a real pointer or window.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse event on a component as JUCE would deliver it, for calling handlers directly.
inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        juce::Point<float> downPosition, int clicks = 1,
                                        juce::Time time = juce::Time::getCurrentTime(),
                                        juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    // The component is both the event target and the originator, the down time equals the event
    // time, pressure is 1, and the event is never marked as dragged.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             mods, 1.0f,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
                             &component, &component, time, downPosition, time, clicks, false);
}
