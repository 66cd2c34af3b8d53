/*
 * Declares the parameter ID strings shared by the layout and the processor, the identifiers of the
 * saved editor-size attributes, and the text conversions between values and displayed strings.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pelmar
{
namespace ParamIDs
{
    // The state tree stores each value under its ID, so renaming an ID leaves that value out when
    // older saved state is loaded.
    inline constexpr const char* threshold = "threshold";
    inline constexpr const char* range = "range";
    inline constexpr const char* output = "output";
    inline constexpr const char* highPass = "highPass";
    inline constexpr const char* lowPass = "lowPass";
    inline constexpr const char* delay = "delay";
    inline constexpr const char* release = "release";
    inline constexpr const char* source = "source";
    inline constexpr const char* ducking = "ducking";
    inline constexpr const char* listen = "listen";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* particles = "particles";
}

// Root attributes of a saved state block that keep the editor's last window size.
extern const juce::Identifier editorWidth;
extern const juce::Identifier editorHeight;

// The length argument fits JUCE's string-from-value signature; the definitions ignore it.
juce::String decibelsToText (float value, int maximumStringLength);
juce::String frequencyToText (float value, int maximumStringLength);
juce::String millisecondsToText (float value, int maximumStringLength);
juce::String boolToOnOffText (bool value, int maximumStringLength);

// Each function parses the number from the text without limiting it to the parameter's range.
float textToDecibels (const juce::String& text);
float textToFrequency (const juce::String& text);
float textToMilliseconds (const juce::String& text);

// The twelve host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace pelmar
