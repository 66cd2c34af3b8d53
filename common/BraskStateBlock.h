#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <unordered_set>

namespace brask
{
// Restores a parameter tree from a host state block written by copyXmlToBinary.
// Anything that does not decode, or whose root tag is not the tree's type (compared
// ignoring case), leaves the parameters untouched.
// JUCE's XML reader steps through UTF-8 text without checking for its end, so a malformed
// sequence (a damaged block) makes it read past the text's buffer. Such text cannot parse
// as XML anyway, so a block whose text is not valid UTF-8 is refused before it gets there.
inline bool stateBlockTextIsValidUtf8 (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true; // no text: getXmlFromBinary refuses the block itself

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    return length <= 0 || juce::CharPointer_UTF8::isValidString (bytes + 8, std::min (sizeInBytes - 8, length));
}

// A damaged block may give an element the same attribute twice. ValueTree keeps both; a
// parameter takes the first, but the next save writes only the last, so the state would
// change on its way through the host. Keeps the first of each name, in every element.
inline void removeRepeatedProperties (juce::ValueTree& tree)
{
    std::unordered_set<const void*> names; // Identifiers are pooled: one address per name
    bool repeated = false;

    for (int i = 0; i < tree.getNumProperties() && ! repeated; ++i)
        repeated = ! names.insert (tree.getPropertyName (i).getCharPointer().getAddress()).second;

    if (repeated)
    {
        juce::ValueTree firstOfEach (tree.getType());

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);

            if (! firstOfEach.hasProperty (name))
                firstOfEach.setProperty (name, tree.getProperty (name), nullptr);
        }

        tree.removeAllProperties (nullptr);

        for (int i = 0; i < firstOfEach.getNumProperties(); ++i)
        {
            const auto name = firstOfEach.getPropertyName (i);
            tree.setProperty (name, firstOfEach.getProperty (name), nullptr);
        }
    }

    for (auto child : tree)
        removeRepeatedProperties (child);
}

inline void restoreStateBlock (juce::AudioProcessorValueTreeState& parameters,
                               const void* data, int sizeInBytes)
{
    if (! stateBlockTextIsValidUtf8 (data, sizeInBytes))
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        removeRepeatedProperties (tree);
        parameters.replaceState (tree);
    }
}

// Writes a copy of the parameter tree, taken under the tree's lock, as a state block.
inline void saveStateBlock (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}
} // namespace brask
