#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pelmar
{
// Paints the editor's background at the given size: the panel picture (or a dark
// gradient without it), the maker word with its accent line, the product word, the
// subtitle and the "RELEASE" caption. Every widget is drawn on top of this.
void paintPanel (juce::Graphics& g, int width, int height, const juce::Image& panelImage);
} // namespace pelmar
