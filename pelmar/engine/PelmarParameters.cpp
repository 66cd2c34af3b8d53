/*
 * Builds the plug-in's host parameters and the text conversions the host uses to show and type
 * their values. Each float parameter pairs a display function, which rounds the value and appends
 * a unit, with a parse function that drops everything but digits (and, for decibels, the minus
 * sign) before reading a number. createParameterLayout makes all twelve parameters with version-1
 * IDs taken from ParamIDs, in the order the host lists them. The two identifiers name the root
 * attributes under which the editor's window size is saved with the state.
 */
#include "PelmarParameters.h"

namespace pelmar
{
const juce::Identifier editorWidth { "editorWidth" };
const juce::Identifier editorHeight { "editorHeight" };

juce::String decibelsToText (float value, int)
{
    // The value is rounded to the nearest whole number, so -12.6 shows as "-13 dB"; the length
    // argument is ignored, as in every display function here.
    return juce::String (juce::roundToInt (value)) + " dB";
}

juce::String millisecondsToText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String frequencyToText (float value, int)
{
    // The test uses the unrounded value: 999.6 falls to the Hz branch and shows as "1000 Hz". At
    // 10 kHz and above one decimal place is kept instead of two.
    if (value >= 1000.0f)
        return juce::String (value / 1000.0f, value < 10000.0f ? 2 : 1) + " kHz";

    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String boolToOnOffText (bool value, int)
{
    return value ? "On" : "Off";
}

float textToDecibels (const juce::String& text)
{
    // Only the sign, the digits and the point survive, so "-12 dB" reads as -12. A text with no
    // digits reads as 0.
    return text.retainCharacters ("-0123456789.").getFloatValue();
}

float textToMilliseconds (const juce::String& text)
{
    // The minus sign is not kept, so "-5 ms" reads as 5.
    return text.retainCharacters ("0123456789.").getFloatValue();
}

float textToFrequency (const juce::String& text)
{
    const auto lowered = text.trim().toLowerCase();
    const auto value = lowered.retainCharacters ("0123456789.").getFloatValue();
    // Any "k" in the lowered text marks kilohertz: "1.5 kHz" keeps 1.5 and returns 1500, while
    // "800 Hz" returns 800.
    return lowered.contains ("k") ? value * 1000.0f : value;
}

namespace
{
    // Wraps one float parameter with ID version 1, its unit label and both text conversions.
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          const char* label,
                                                          juce::String (*toText) (float, int),
                                                          float (*fromText) (const juce::String&))
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { id, 1 }, name, range, defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel (label)
                .withStringFromValueFunction (toText)
                .withValueFromStringFunction (fromText));
    }

    // Bool parameters only get a display function, which shows "On" or "Off".
    std::unique_ptr<juce::AudioParameterBool> makeBool (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (
            juce::ParameterID { id, 1 }, name, defaultValue,
            juce::AudioParameterBoolAttributes().withStringFromValueFunction (boolToOnOffText));
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Ranges read as {start, end, step, skew}; a skew of 1 spreads the values evenly along the
    // control.
    layout.add (makeFloat (ParamIDs::threshold, "Threshold", { -60.0f, 0.0f, 1.0f, 1.0f }, -60.0f, "dB", decibelsToText, textToDecibels));
    layout.add (makeFloat (ParamIDs::range, "Range", { 0.0f, 60.0f, 1.0f, 1.0f }, 0.0f, "dB", decibelsToText, textToDecibels));
    layout.add (makeFloat (ParamIDs::output, "Output", { -18.0f, 18.0f, 0.1f, 1.0f }, 0.0f, "dB", decibelsToText, textToDecibels));
    // A skew of 0.45 gives the low frequencies more of the control's travel. At 100 Hz the
    // position is (80 / 980)^0.45, about 0.32, so 100 Hz sits near a third of the way along.
    layout.add (makeFloat (ParamIDs::highPass, "SC High Pass", { 20.0f, 1000.0f, 1.0f, 0.45f }, 20.0f, "Hz", frequencyToText, textToFrequency));
    layout.add (makeFloat (ParamIDs::lowPass, "SC Low Pass", { 1000.0f, 20000.0f, 1.0f, 0.35f }, 15000.0f, "Hz", frequencyToText, textToFrequency));
    layout.add (makeFloat (ParamIDs::delay, "Delay", { 0.0f, 20.0f, 0.1f, 1.0f }, 0.0f, "ms", millisecondsToText, textToMilliseconds));
    // The default choice index 0 is "Fast"; for the detector parameter below, index 0 is
    // "Internal".
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::release, 1 }, "Release", juce::StringArray { "Fast", "Medium", "Slow" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::source, 1 }, "Detector", juce::StringArray { "Internal", "External" }, 0));
    layout.add (makeBool (ParamIDs::ducking, "Ducking", false));
    layout.add (makeBool (ParamIDs::listen, "SC Listen", false));
    layout.add (makeBool (ParamIDs::bypass, "Bypass", false));
    // This parameter is not among the ones the processor's block reads.
    layout.add (makeBool (ParamIDs::particles, "Particle Effect", true));
    return layout;
}
} // namespace pelmar
