#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider's value as a proportion 0..1 of its range, linear in the value; 0 when the
// range is empty.
float getValueProportion (const juce::Slider& slider);
