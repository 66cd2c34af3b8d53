/*
 * Maps the value linearly onto 0..1 of the range, clamped at both ends. The negated test also
 * turns a NaN or reversed range into 0.
 */
#include "editor/TovelValueProportion.h"

float getValueProportion (const juce::Slider& slider)
{
    const auto minimum = slider.getMinimum();
    const auto range = slider.getMaximum() - minimum;

    if (! (range > 0.0))
        return 0.0f;

    const auto p = (float) ((slider.getValue() - minimum) / range);

    if (p < 0.0f)
        return 0.0f;

    return p > 1.0f ? 1.0f : p;
}
