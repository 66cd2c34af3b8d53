#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brask
{
// A layer of a window that is the same picture for a given size: a panel photograph
// rescaled to the window, say. Rescaling a large image is the dearest step of painting
// one, and the widgets' animations repaint parts of the window many times a second; so
// the layer is rendered once per size and display scale into an image, and every paint
// after that copies the image's pixels.
//
// The image is rendered at the physical resolution of the context it is drawn into, so a
// high-density display gets no blur, and is cleared to black first, as a window's backing
// store is under a component that is not opaque, so that any pixel the layer only partly
// covers blends the same way as when painted directly.
class CachedLayer
{
public:
    // Paints the layer of the given size at the context's origin: with `render`, a callable
    // taking a juce::Graphics&, when the cached image does not fit the size and physical
    // scale, and from the cached image in any case.
    template <typename Render>
    void paint (juce::Graphics& g, int width, int height, Render&& render)
    {
        if (width <= 0 || height <= 0)
            return;

        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

        if (! image.isValid() || width != cachedWidth || height != cachedHeight || scale != cachedScale)
        {
            cachedWidth = width;
            cachedHeight = height;
            cachedScale = scale;

            image = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) width * scale)),
                                 juce::jmax (1, juce::roundToInt ((float) height * scale)), true);
            juce::Graphics layer (image);

            if (scale != 1.0f)
                layer.addTransform (juce::AffineTransform::scale (scale));

            render (layer);
        }

        if (cachedScale == 1.0f)
            g.drawImageAt (image, 0, 0);
        else
            g.drawImageTransformed (image, juce::AffineTransform::scale ((float) width / (float) image.getWidth(),
                                                                         (float) height / (float) image.getHeight()));
    }

    // Forgets the image, for a layer whose content changed at the same size.
    void clear() { image = {}; }

private:
    juce::Image image;
    int cachedWidth = 0;
    int cachedHeight = 0;
    float cachedScale = 0.0f;
};
} // namespace brask
