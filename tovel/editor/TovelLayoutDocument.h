#pragma once

#include <juce_core/juce_core.h>

// Value reading shared by the layout tables and the keyframe tracks, so both read the
// document under the same rules.
namespace layoutdoc
{
// A number narrowed to float. A missing or null key reads as 0, a boolean as 1 or 0, a
// numeric string as its number, an object or array as 0 (JUCE's var conversions).
inline float readFloat (const juce::DynamicObject& object, const juce::Identifier& key)
{
    return (float) (double) object.getProperty (key);
}

// "visible": true when missing or null, otherwise the value as a bool.
inline bool readVisible (const juce::DynamicObject& object)
{
    const auto& value = object.getProperty ("visible");
    return value.isVoid() || (bool) value;
}
} // namespace layoutdoc
