/*
 * Draws images fitted into areas with their aspect ratio kept and centred. They can be drawn at an
 * opacity, rotated about the toggle pivot, or under a dark shadow disc at that pivot. Every
 * drawing function first calls getFittedImageBounds and draws nothing when the result is empty.
 */
#include "editor/TovelImageDrawing.h"

namespace
{
void drawIntoFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> fitted)
{
    // The rectangle already has the image's aspect ratio, so stretching it does not distort the
    // image.
    g.drawImage (image, fitted, juce::RectanglePlacement::stretchToFit);
}

juce::Rectangle<float> circleBounds (juce::Point<float> centre, float radius)
{
    // A negative radius gives a zero-sized rectangle.
    const auto side = std::max (2.0f * radius, 0.0f);
    return { centre.x - side / 2.0f, centre.y - side / 2.0f, side, side };
}
} // namespace

juce::Rectangle<float> getFittedImageBounds (const juce::Image& image, juce::Rectangle<float> area) noexcept
{
    // An invalid image, or an area whose width or height is zero, negative or NaN, gives an empty
    // rectangle.
    if (! image.isValid() || ! (area.getWidth() > 0.0f) || ! (area.getHeight() > 0.0f))
        return {};

    const auto iw = (float) image.getWidth();
    const auto ih = (float) image.getHeight();
    // For example, a 100 x 200 image in a 300 x 300 area gets scale 1.5, which makes it 150 x 300,
    // placed 75 px in from the left.
    const auto scale = std::min (area.getWidth() / iw, area.getHeight() / ih);
    const auto fw = iw * scale;
    const auto fh = ih * scale;

    return { area.getX() + area.getWidth() / 2.0f - fw / 2.0f,
             area.getY() + area.getHeight() / 2.0f - fh / 2.0f,
             fw, fh };
}

juce::Point<float> getTogglePivot (juce::Rectangle<float> fitted) noexcept
{
    // The pivot sits centred horizontally, 10/19 of the height down from the top.
    return { fitted.getX() + fitted.getWidth() / 2.0f,
             fitted.getY() + fitted.getHeight() * 10.0f / 19.0f };
}

void drawImageFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity)
{
    const auto fitted = getFittedImageBounds (image, area);

    if (fitted.isEmpty())
        return;

    // The saved state restores the opacity after drawing.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    drawIntoFitted (g, image, fitted);
}

void drawRotatedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float angleDegrees)
{
    const auto fitted = getFittedImageBounds (image, area);

    if (fitted.isEmpty())
        return;

    const auto pivot = getTogglePivot (fitted);

    juce::Graphics::ScopedSaveState state (g);
    // Degrees are turned to radians (about pi / 180), and the image turns about the pivot.
    g.addTransform (juce::AffineTransform::rotation (angleDegrees * 0.0174532924f, pivot.x, pivot.y));
    drawIntoFitted (g, image, fitted);
}

void drawToggleShadow (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    const auto fitted = getFittedImageBounds (image, area);

    if (fitted.isEmpty())
        return;

    const auto pivot = getTogglePivot (fitted);
    // The shadow is sized from the fitted width: a filled disc of 1.16 r and two outlines of 1.075
    // r and 0.945 r, whose line widths stay at least 0.8 px and 0.7 px.
    const auto r = 0.225f * fitted.getWidth();

    g.setColour (juce::Colour (0xc7111210));
    g.fillEllipse (circleBounds (pivot, 1.16f * r));

    g.setColour (juce::Colour (0x854c4e49));
    g.drawEllipse (circleBounds (pivot, 1.075f * r), std::max (0.078f * r, 0.8f));

    g.setColour (juce::Colour (0xe0050605));
    g.drawEllipse (circleBounds (pivot, 0.945f * r), std::max (0.07f * r, 0.7f));
}
