#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing primitives that place an image into a rectangle, as large as fits with its
// proportions kept and centred. Lever images turn about their pivot, which lies on the
// vertical centre line at 10/19 of the image height. A null image or an empty area draws
// nothing.

// The fitted rectangle of an image inside an area; empty for a null image or empty area.
juce::Rectangle<float> getFittedImageBounds (const juce::Image& image, juce::Rectangle<float> area) noexcept;

// The lever pivot of an image drawn into a fitted rectangle.
juce::Point<float> getTogglePivot (juce::Rectangle<float> fitted) noexcept;

void drawImageFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float opacity);

// Fitted at full opacity, turned by a screen angle in degrees (clockwise) about the pivot.
void drawRotatedImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, float angleDegrees);

// The circular contact shadow under a lever, centred on its pivot; the image is not drawn.
void drawToggleShadow (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);
