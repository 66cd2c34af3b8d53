#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor window's sizing and placement rules, as plain functions of numbers so that
// they can be checked without a display or an editor.

namespace tovelwindow
{
// Opening size when the display has room for it, and the largest opening size.
inline constexpr int defaultWidth = 1368;
inline constexpr int defaultHeight = 456;

// The opening size takes at most these shares of the display's usable width and height.
inline constexpr float usableWidthShare = 0.9f;
inline constexpr float usableHeightShare = 0.85f;

// Smallest opening size: below it the panel's texts and value boxes become unreadable.
inline constexpr int smallestWidth = 720;
inline constexpr int smallestHeight = 240;

// Largest size the host may drag the window to.
inline constexpr int largestWidth = 1728;
inline constexpr int largestHeight = 576;

inline constexpr double aspectRatio = 3.0;

// Host scale factors are limited to this range; a value that is not finite means 1.
inline constexpr float smallestScale = 0.5f;
inline constexpr float largestScale = 4.0f;

// The hidden gesture: clicks on the top left of the panel, each within this gap of the last.
inline constexpr double longestClickGapMs = 700.0;
inline constexpr int clicksToStartAnimation = 3;
inline constexpr int overlayTimerIntervalMs = 16;
} // namespace tovelwindow

struct EditorSize
{
    int width = 0;
    int height = 0;

    bool operator== (const EditorSize& other) const noexcept { return width == other.width && height == other.height; }
};

// The size a new editor opens at, given the usable area of the primary display in logical
// pixels (an empty area when there is no display): the default size, shrunk at 3:1 until
// it takes at most 90 % of the usable width and 85 % of its height, but never below
// 720 x 240.
EditorSize computeInitialEditorSize (juce::Rectangle<double> usableArea) noexcept;

// The usable area of the desktop's primary display; empty when there is none.
juce::Rectangle<double> getPrimaryDisplayUsableArea();

// A rectangle given in proportions of the canvas, in whole pixels of the canvas's parent.
juce::Rectangle<int> toCanvasBounds (juce::Rectangle<float> proportions, juce::Rectangle<float> canvas) noexcept;

// The area of the hidden gesture for an editor of the given size: a patch at the top
// left of the panel, around the version text.
juce::Rectangle<float> getEasterEggHotspot (float editorWidth, float editorHeight) noexcept;

// A host scale factor limited to the editor's range; 1 for infinity or not-a-number.
float clampScaleFactor (float scale) noexcept;
