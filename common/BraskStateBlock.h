#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brask
{
// Restores a parameter tree from a host state block written by copyXmlToBinary.
// Anything that does not decode, or whose root tag is not the tree's type (compared
// ignoring case), leaves the parameters untouched.
inline void restoreStateBlock (juce::AudioProcessorValueTreeState& parameters,
                               const void* data, int sizeInBytes)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

// Writes a copy of the parameter tree, taken under the tree's lock, as a state block.
inline void saveStateBlock (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}
} // namespace brask
