/*
 * Pure sizing rules: the opening size from a display area, proportional rectangles turned into
 * pixels, the hidden gesture's hotspot and the clamped host scale.
 */
#include "editor/TovelEditorGeometry.h"
#include "editor/TovelLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

EditorSize computeInitialEditorSize (juce::Rectangle<double> usableArea) noexcept
{
    using namespace tovelwindow;

    const auto aw = juce::roundToInt (usableArea.getWidth());
    const auto ah = juce::roundToInt (usableArea.getHeight());

    // When there is no display the area is empty, so the default 1368 x 456 is used.
    if (aw < 1 || ah < 1)
        return { defaultWidth, defaultHeight };

    const float sW = (float) aw * usableWidthShare / (float) defaultWidth;
    const float sH = (float) ah * usableHeightShare / (float) defaultHeight;
    // For example, a 1280 x 720 area gives sW = 1152 / 1368 and sH = 612 / 456. The smaller, sW,
    // wins, so w = 1152 and h = 384. s is capped at 1, so the window never opens above the default
    // size.
    const float s = std::min ({ sW, sH, 1.0f });

    const int w = std::max (juce::roundToInt (s * (float) defaultWidth), smallestWidth);
    // h is derived from w, not from s, to keep the 3:1 ratio within rounding; each side has its
    // own floor.
    const int h = std::max (juce::roundToInt ((float) w / 3.0f), smallestHeight);
    return { w, h };
}

juce::Rectangle<double> getPrimaryDisplayUsableArea()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.toDouble();

    return {};
}

juce::Rectangle<int> toCanvasBounds (juce::Rectangle<float> r, juce::Rectangle<float> canvas) noexcept
{
    // Each of x, y, width and height is rounded on its own, so the right edge can differ by a
    // pixel from rounding x + width.
    return { juce::roundToInt (canvas.getX() + canvas.getWidth() * r.getX()),
             juce::roundToInt (canvas.getY() + canvas.getHeight() * r.getY()),
             juce::roundToInt (canvas.getWidth() * r.getWidth()),
             juce::roundToInt (canvas.getHeight() * r.getHeight()) };
}

juce::Rectangle<float> getEasterEggHotspot (float editorWidth, float editorHeight) noexcept
{
    const auto canvas = getCanvasBounds ({ 0.0f, 0.0f, editorWidth, editorHeight });
    return { canvas.getX() + 0.045f * canvas.getWidth(),
             canvas.getY() + 0.085f * canvas.getHeight(),
             0.17f * canvas.getWidth(),
             0.205f * canvas.getHeight() };
}

float clampScaleFactor (float scale) noexcept
{
    if (! std::isfinite (scale))
        return 1.0f;

    return juce::jlimit (tovelwindow::smallestScale, tovelwindow::largestScale, scale);
}
