#include "editor/TovelFonts.h"

juce::Font makeTovelFont (const juce::String& typefaceName, float height, int styleFlags)
{
    // A Font made from an empty name finds no typeface and loses its style, so the default
    // face goes through the name-less constructor.
    if (typefaceName.isEmpty())
        return juce::Font (height, styleFlags);

    return juce::Font (typefaceName, height, styleFlags);
}
