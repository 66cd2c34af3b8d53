#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pelmar
{
// Every font of the expander editor is the default typeface at a height and style.
// JUCE 7 has no FontOptions, and an empty typeface name there loses the bold style, so
// fonts are made here in one place.
inline juce::Font makeFont (float height, int styleFlags = juce::Font::plain)
{
    return juce::Font (height, styleFlags);
}

inline juce::Font makeBoldFont (float height)
{
    return makeFont (height, juce::Font::bold);
}
} // namespace pelmar
