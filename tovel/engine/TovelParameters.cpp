/*
 * Builds the host's parameter layout and turns typed text into a stepped knob choice.
 * createKnobChoices makes the 103 choice texts, which Peak Reduct and Gain both use.
 * knobChoiceIndexForText reads text against those same choices. KnobChoiceParameter sends the
 * host's typed text through it.
 */
#include "TovelParameters.h"

#include <algorithm>
#include <cmath>

namespace tovel
{
juce::StringArray createKnobChoices()
{
    juce::StringArray choices;
    choices.ensureStorageAllocated (knobChoiceCount);
    choices.add ("Min");

    for (int value = 0; value <= 100; ++value)
        choices.add (juce::String (value));

    choices.add ("Max");
    return choices;
}

namespace
{
// True for an optional sign followed by decimal digits with at most one decimal point.
bool isPlainNumber (const juce::String& text)
{
    auto p = text.getCharPointer();

    // One leading sign is skipped; there must be at least one digit, so "-.5" passes while ".",
    // "+" and "1e3" fail.
    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;
    bool point = false;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ! point)
            point = true;
        else
            return false;
    }

    return digits > 0;
}
} // namespace

int knobChoiceIndexForText (const juce::String& text, int currentIndex)
{
    // Built on the first call only, as a function-local static, rather than on every text
    // conversion.
    static const juce::StringArray choices = createKnobChoices();

    // The untrimmed text is tried first, so only text that matches no choice exactly is trimmed
    // and parsed.
    if (const int exact = choices.indexOf (text); exact >= 0)
        return exact;

    const auto trimmed = text.trim();

    if (trimmed.equalsIgnoreCase ("min"))
        return 0;

    if (trimmed.equalsIgnoreCase ("max"))
        return knobChoiceCount - 1;

    if (isPlainNumber (trimmed))
    {
        // Nearest step, halves upwards; index k holds the step k - 1.
        const double step = std::floor (trimmed.getDoubleValue() + 0.5);
        // For example, "42.5" gives floor(43.0) = 43 and index 44, while "-3" gives -3, which
        // clamps to 0 and selects index 1 ("0").
        return static_cast<int> (std::clamp (step, 0.0, 100.0)) + 1;
    }

    return currentIndex;
}

float KnobChoiceParameter::getValueForText (const juce::String& text) const
{
    // The index is turned into the parameter's normalised 0..1 value.
    return convertTo0to1 (static_cast<float> (knobChoiceIndexForText (text, getIndex())));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto knobChoices = createKnobChoices();
    // The step of 1 keeps Emphasis and Mix on whole percents.
    const auto percentRange = juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f, 1.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Defaults are indices, so 46 is the step "45" and 36 is "35".
    layout.add (std::make_unique<KnobChoiceParameter> (juce::ParameterID { ParamIDs::peakReduct, 1 }, "Peak Reduct", knobChoices, 46));
    layout.add (std::make_unique<KnobChoiceParameter> (juce::ParameterID { ParamIDs::gain, 1 }, "Gain", knobChoices, 36));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::compLimit, 1 }, "Comp/Limit", juce::StringArray { "Comp", "Limit" }, 0));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIDs::emphasis, 1 }, "Emphasis", percentRange, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::meter, 1 }, "Meter", juce::StringArray { "+10dB", "GR", "+4dB" }, 1));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIDs::mix, 1 }, "Mix", percentRange, 100.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::power, 1 }, "Power", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::masterBypass, 1 }, "Master Bypass", false));
    return layout;
}
} // namespace tovel
