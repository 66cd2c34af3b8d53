#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pelmar_art
{
// Draws the expander's 1024 x 1536 panel picture: a dark, softly moulded surface with a
// recessed strip for the release buttons, a deep dish for the focus dial, and a raised
// deck whose wells and slots sit under the knobs, bars and switches. Its pixel grid is
// the editor's design grid, so the positions here are the editor's layout rectangles.
juce::Image drawPelmarPanel();
} // namespace pelmar_art
