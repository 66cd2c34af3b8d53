#pragma once

#include <juce_graphics/juce_graphics.h>

// The artwork pieces the panel reads, each at the pixel size and geometry its drawing code
// expects.
namespace art
{
juce::Image makeKnob();                        // 1120 x 1120 RGBA, disc filling the square
juce::Image makeToggle (bool leverUp);         // 560 x 760 RGBA, pivot at (280, 400)
juce::Image makeLamp (bool lit);               // 145 x 147 RGBA
juce::Image makeHfScrewBase();                 // 176 x 161 RGBA
juce::Image makePanelTexture();                // 1254 x 1254 RGB, tiles seamlessly
juce::Image makeBackplate();                   // 2172 x 724 RGB

// A rough composite of the panel from the images in a folder, for looking at the art.
juce::Image makePreview (const juce::File& folder, float needleDb, bool leversOn);
} // namespace art
