#include "TovelParameters.h"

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

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto knobChoices = createKnobChoices();
    const auto percentRange = juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f, 1.0f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::peakReduct, 1 }, "Peak Reduct", knobChoices, 46));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::gain, 1 }, "Gain", knobChoices, 36));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::compLimit, 1 }, "Comp/Limit", juce::StringArray { "Comp", "Limit" }, 0));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIDs::emphasis, 1 }, "Emphasis", percentRange, 0.0f));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParamIDs::meter, 1 }, "Meter", juce::StringArray { "+10dB", "GR", "+4dB" }, 1));
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ParamIDs::mix, 1 }, "Mix", percentRange, 100.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::power, 1 }, "Power", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParamIDs::masterBypass, 1 }, "Master Bypass", false));
    return layout;
}
} // namespace tovel
