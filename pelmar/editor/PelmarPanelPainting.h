#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pelmar
{
// Paints the editor's background at the given size: the panel picture (or a dark
// gradient without it), the maker word with its accent line, the product word, the
// subtitle and the "RELEASE" caption. Every widget is drawn on top of this.
void paintPanel (juce::Graphics& g, int width, int height, const juce::Image& panelImage);

// The panel at a given size is always the same picture, and rescaling the large panel
// picture is the dearest step of painting it; the editor's dial repaints 30 times a
// second over it. So the panel is painted once per size and display scale into an image,
// and every paint after that copies the image's pixels instead.
class PanelPaintCache
{
public:
    // Paints what paintPanel paints, from the cached image when it fits the size and the
    // context's physical pixel scale, after rendering it anew otherwise.
    void paint (juce::Graphics& g, int width, int height, const juce::Image& panelImage);

private:
    juce::Image image;
    int width = 0;
    int height = 0;
    float scale = 0.0f;
};
} // namespace pelmar
