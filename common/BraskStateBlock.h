#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace brask
{
// Restores a parameter tree from a host state block written by copyXmlToBinary.
// Anything that does not decode, or whose root tag is not the tree's type (compared
// ignoring case), leaves the parameters untouched.
// JUCE's XML reader has two faults a damaged block can reach: it steps through UTF-8 without
// checking for the end of its text, so a malformed sequence makes it read past the buffer;
// and a processing instruction ("<?...?>") inside an element, followed by text, sends it
// round an endless loop. Text that copyXmlToBinary wrote is valid UTF-8 and holds one "<?",
// the declaration at its start, so a block that breaks either rule is refused before the
// reader sees it: it could not have parsed as a saved state anyway.
inline bool stateBlockTextIsSafeToParse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true; // no text: getXmlFromBinary refuses the block itself

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return true;

    const auto* text = bytes + 8;
    const auto textSize = std::min (sizeInBytes - 8, length);

    if (! juce::CharPointer_UTF8::isValidString (text, textSize))
        return false;

    // The reader stops at the first zero byte.
    const std::string_view readable (text, static_cast<size_t> (std::find (text, text + textSize, '\0') - text));
    return readable.find ("<?", 1) == std::string_view::npos;
}

// Mends what a damaged block can carry into the parameter tree, in every element:
// - the same attribute twice: ValueTree keeps both; a parameter takes the first, but the
//   next save writes only the last, so the state would change on its way through the host.
//   The first of each name is kept.
// - a "value" that reads as not-a-number ("nan" parses as one): JUCE's parameters pass it
//   through their range unclamped, so the parameter, and the audio, would become NaN. The
//   value is dropped, and the parameter takes its default, as for a missing one.
inline void tidyRestoredTree (juce::ValueTree& tree)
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

    static const juce::Identifier value ("value");

    if (tree.hasProperty (value) && std::isnan (static_cast<float> (tree.getProperty (value))))
        tree.removeProperty (value, nullptr);

    for (auto child : tree)
        tidyRestoredTree (child);
}

// `beforeReplacing`, when given, sees the restored tree, tidied, just before it replaces the
// parameters' state: a processor can take out what it keeps outside the parameter tree.
inline void restoreStateBlock (juce::AudioProcessorValueTreeState& parameters,
                               const void* data, int sizeInBytes,
                               const std::function<void (juce::ValueTree&)>& beforeReplacing = nullptr)
{
    if (! stateBlockTextIsSafeToParse (data, sizeInBytes))
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml != nullptr && xml->hasTagName (parameters.state.getType()))
    {
        auto tree = juce::ValueTree::fromXml (*xml);
        tidyRestoredTree (tree);

        if (beforeReplacing)
            beforeReplacing (tree);

        parameters.replaceState (tree);
    }
}

// Writes a copy of the parameter tree, taken under the tree's lock, as a state block.
// `beforeWriting`, when given, may add to that copy (never to the live tree) what the
// processor keeps outside the parameter tree.
inline void saveStateBlock (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination,
                            const std::function<void (juce::ValueTree&)>& beforeWriting = nullptr)
{
    auto state = parameters.copyState();

    if (beforeWriting)
        beforeWriting (state);

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}
} // namespace brask
