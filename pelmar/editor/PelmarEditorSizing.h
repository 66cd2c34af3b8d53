#pragma once

#include <juce_graphics/juce_graphics.h>

// Window size rules of the expander editor. The editor is laid out on a 1024 x 1536
// design grid and keeps that 2:3 portrait shape at every size; these functions hold the
// arithmetic so it can be checked without opening a window.
namespace pelmar::sizing
{
inline constexpr int designWidth = 1024;
inline constexpr int designHeight = 1536;

inline constexpr int defaultWidthBeforeScaling = 500;
inline constexpr int minWidth = 360;
inline constexpr int maxWidth = 760;
inline constexpr int minHeight = 540;
inline constexpr int maxHeight = 1140;

// Hi-DPI displays get a somewhat smaller default window and low-density ones a larger
// one, but never beyond these factors.
inline constexpr double minScaleFactor = 0.88;
inline constexpr double maxScaleFactor = 1.22;

struct Size
{
    int width = 0;
    int height = 0;

    bool operator== (const Size& other) const noexcept { return width == other.width && height == other.height; }
    bool operator!= (const Size& other) const noexcept { return ! operator== (other); }
};

// Width over height of the design grid, in single precision as the constrainer gets it.
float aspectRatio() noexcept;

// The height that keeps a window of this width on the grid's 2:3 shape.
int heightForWidth (int width) noexcept;

// The default window size on a display of this scale; a scale that is not a positive
// number (no primary display, or a bogus value) counts as 1.
Size defaultSizeForDisplayScale (double displayScale) noexcept;

// The size an editor opens at: the stored size when both stored numbers are positive,
// else the default; the width clamped to its limits and the height following from it.
Size chooseOpeningSize (Size defaultSize, int storedWidth, int storedHeight) noexcept;

// A rectangle of design units in pixels at the given pixels-per-unit scale.
juce::Rectangle<int> scaleDesignRect (float x, float y, float w, float h, float scale) noexcept;

// Pixels per design unit for a window of this width.
float scaleForWidth (int width) noexcept;
} // namespace pelmar::sizing
