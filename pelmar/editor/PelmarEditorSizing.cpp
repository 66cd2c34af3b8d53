/*
 * Pure functions that turn window sizes, display scales and design-grid rectangles into pixels.
 * The height is always derived from the width through the design aspect ratio, so every size they
 * return keeps the grid's proportions.
 */
#include "PelmarEditorSizing.h"

#include <cmath>

namespace pelmar::sizing
{
float aspectRatio() noexcept
{
    return (float) designWidth / (float) designHeight;
}

int heightForWidth (int width) noexcept
{
    // Single precision, then roundToInt: 503 gives 754.5, which goes to the even 754.
    return juce::roundToInt ((float) width * (float) designHeight / (float) designWidth);
}

Size defaultSizeForDisplayScale (double displayScale) noexcept
{
    // Written as a negation so that NaN also falls back to 1.0.
    if (! (displayScale > 0.0) || ! std::isfinite (displayScale))
        displayScale = 1.0;

    // A display scale of 4 gives 0.5 before clamping.
    const auto factor = juce::jlimit (minScaleFactor, maxScaleFactor, 1.0 / std::sqrt (displayScale));
    const auto width = juce::roundToInt (defaultWidthBeforeScaling * factor);
    return { width, heightForWidth (width) };
}

Size chooseOpeningSize (Size defaultSize, int storedWidth, int storedHeight) noexcept
{
    // The stored height only validates the pair: the height always follows the width.
    const auto width = (storedWidth >= 1 && storedHeight >= 1) ? storedWidth : defaultSize.width;
    const auto clampedWidth = juce::jlimit (minWidth, maxWidth, width);
    return { clampedWidth, heightForWidth (clampedWidth) };
}

// Each value is rounded on its own, so equal design widths can differ by a pixel.
juce::Rectangle<int> scaleDesignRect (float x, float y, float w, float h, float scale) noexcept
{
    return { juce::roundToInt (x * scale), juce::roundToInt (y * scale),
             juce::roundToInt (w * scale), juce::roundToInt (h * scale) };
}

float scaleForWidth (int width) noexcept
{
    return (float) width * (1.0f / (float) designWidth);
}
} // namespace pelmar::sizing
