#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tovel
{
// Parameter IDs, the one key by which the processor and the editor refer to a parameter.
namespace ParamIDs
{
    inline constexpr const char* peakReduct = "peak_reduct";
    inline constexpr const char* gain = "gain";
    inline constexpr const char* compLimit = "comp_limit";
    inline constexpr const char* emphasis = "emphasis";
    inline constexpr const char* meter = "meter";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* power = "power";
    inline constexpr const char* masterBypass = "master_bypass";
}

// Number of entries of the stepped knob choices: "Min", "0" to "100", "Max".
inline constexpr int knobChoiceCount = 103;

// The 103 stepped knob choices: index 0 "Min", index k (1..101) the text of k - 1, index 102 "Max".
juce::StringArray createKnobChoices();

// The knob choice a typed text selects, for hosts' generic editors: an exact choice text
// selects that choice; a number selects the nearest step, clamped to "0".."100"; "min" and
// "max" in any case select "Min" and "Max". Any other text selects `currentIndex`, so a
// typing slip leaves the parameter where it is.
int knobChoiceIndexForText (const juce::String& text, int currentIndex);

// A knob choice parameter that reads typed texts with knobChoiceIndexForText.
class KnobChoiceParameter : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

    float getValueForText (const juce::String& text) const override;
};

// The eight host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace tovel
