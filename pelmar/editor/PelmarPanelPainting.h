#pragma once

#include "../../common/BraskCachedLayer.h"

#include <juce_graphics/juce_graphics.h>

namespace pelmar
{
// Paints the editor's background at the given size: the panel picture (or a dark
// gradient without it), the maker word with its accent line, the product word, the
// subtitle and the "RELEASE" caption. Every widget is drawn on top of this.
void paintPanel (juce::Graphics& g, int width, int height, const juce::Image& panelImage);

// The panel at a given size is always the same picture, and the dial repaints 30 times a
// second over it: it is painted once per size and copied after that.
class PanelPaintCache
{
public:
    // Paints what paintPanel paints, from the cached image when it fits.
    void paint (juce::Graphics& g, int width, int height, const juce::Image& panelImage);

private:
    brask::CachedLayer layer;
};
} // namespace pelmar
