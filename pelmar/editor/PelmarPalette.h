#pragma once

#include <juce_graphics/juce_graphics.h>

// The named colours shared by the expander editor's drawing code.
namespace pelmar::Palette
{
inline const juce::Colour accent { 0xff4eb9dd };
inline const juce::Colour amber { 0xffe6b45d };
inline const juce::Colour green { 0xff7de1b1 };
inline const juce::Colour text { 0xffeef4f6 };
inline const juce::Colour textDim { 0xff8fa0a8 };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour outline { 0xff313b42 };
} // namespace pelmar::Palette
