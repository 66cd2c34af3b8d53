#pragma once

#include <juce_graphics/juce_graphics.h>

// Every font of the editor is made here, so that the way fonts are constructed can change
// in one place. An empty typeface name gives JUCE's default sans-serif; a named face that
// the system lacks falls back to the default sans-serif with the requested weight; the
// panel's "Impact" becomes a narrowed bold and its "Segoe Script" an italic.
juce::Font makeTovelFont (const juce::String& typefaceName, float height, int styleFlags);
