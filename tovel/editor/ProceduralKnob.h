#pragma once

#include <juce_graphics/juce_graphics.h>

// A knob drawn entirely in code: knurled rim, speckled face, cap and pointer. Used for
// sliders without a photograph and whenever the knob photograph failed to load.
//
// `large` selects the look of the big gain and peak-reduction knobs (11 lobes, 72 knurl
// ticks, longer and heavier pointer); `mixRing` adds the thin ring of the mix knob.
// r1 is the body radius, r2 the radius of the knurled rim; theta the pointer's screen
// angle in radians.
void drawProceduralKnob (juce::Graphics& g, juce::Point<float> centre, float r1, float r2,
                         float theta, bool large, bool mixRing);

// A closed wavy circle of 128 points: radius R x (1 + 0.047 sin (lobes x angle)).
juce::Path createKnurledRimPath (juce::Point<float> centre, float radius, int lobes);

// The face texture, clipped to `clip`: fixed pseudo-random specks and streaks computed from
// sines, so every paint draws the same pattern without storing it.
void drawSpeckleDisc (juce::Graphics& g, const juce::Path& clip, juce::Point<float> centre, float radius);
