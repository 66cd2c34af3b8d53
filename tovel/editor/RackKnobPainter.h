#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws one rack knob by name into a slider's rotary area (x, y, width, height in the
// slider's coordinates). `proportion` is the value as 0..1. `body` is the knob's
// photograph (for "hf" the screw base); null or invalid selects the procedural knob, and
// for "hf" leaves out only the base.
void drawRackKnob (juce::Graphics& g, const juce::String& name, float proportion,
                   juce::Rectangle<int> area, const juce::Image* body);
