#include "ArtCommon.h"
#include "ArtPieces.h"

// The square brushed-metal photograph that the code-drawn fallback panel lays over its
// front plate at partial opacity. It tiles seamlessly.
namespace art
{
juce::Image makePanelTexture()
{
    constexpr int size = 1254;
    const auto streaks = brushedField (size, size, 1254, true);

    // Broad, faint clouding of the anodising.
    auto clouds = whiteNoise (size, size, 99);
    blur (clouds, 90, 60, true);
    normalise (clouds);

    juce::Image image (juce::Image::RGB, size, size, true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const auto v = 0.6f + 0.03f * streaks.at (x, y) + 0.012f * clouds.at (x, y);
            data.setPixelColour (x, y, juce::Colour::fromFloatRGBA (v * 0.985f, v * 0.99f, v, 1.0f));
        }
    }

    return image;
}
} // namespace art
