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

// The eight host parameters, in host order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
} // namespace tovel
