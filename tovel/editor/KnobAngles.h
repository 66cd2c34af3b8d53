#pragma once

#include <juce_core/juce_core.h>

// How far each rack knob turns for a value. Knobs are told apart by their component name:
// "gain" and "peak" follow angle tables measured off the printed scales, "meter" snaps to
// three detents, "hf" is a screw whose slot turns half a turn, anything else sweeps
// linearly.
//
// Angles are screen angles in radians: from the positive x axis, increasing clockwise
// (y grows downwards), so 3*pi/2 points straight up.

// The fraction of the knob's travel for a value proportion p (0..1). "gain" and "peak"
// travel in whole steps of their displayed 0..100 value, so the 103-position choice's
// "Min" and "0" (and "100" and "Max") land on the same spot; "hf" runs backwards.
float getKnobTravel (const juce::String& name, float proportion);

// The pointer angle of a knob (not used for "hf", whose slot has its own rule).
float getKnobAngle (const juce::String& name, float proportion);
