#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pelmar
{
// The embedded panel picture, 1024 x 1536 pixels: its pixel grid is the editor's design
// grid. Decoded through JUCE's image cache, which keys it by the data's address, so
// editors opened while it is still cached share one decoded copy. An invalid image when
// it does not decode.
juce::Image loadPanelImage();
} // namespace pelmar
