#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace brask
{
// Restores a parameter tree from a host state block written by copyXmlToBinary.
// Anything that does not decode, or whose root tag is not the tree's type (compared
// ignoring case), leaves the parameters untouched.
//
// JUCE's XML reader goes astray on text that copyXmlToBinary never writes, so such a block
// is refused before the reader sees it (it could not have parsed as a saved state anyway):
// - malformed UTF-8: the reader steps through UTF-8 without checking for the end of its
//   text, so a lead byte promising more bytes than are left makes it read past the buffer.
//   An overlong form (a character written in more bytes than it needs) counts as malformed
//   too: JUCE reads it, but an element whose name holds one comes back a character shorter
//   from every save and restore, until the name is malformed UTF-8 and the state refused;
// - a processing instruction ("<?...?>") after the declaration at the text's start: inside
//   an element and followed by text, it sends the reader round an endless loop;
// - a declaration ("<!": a DTD, a comment, a CDATA section): a DTD's entities can expand
//   into elements that the text does not show;
// - more than maxStateBlockTags tags ('<'): the reader, and the tree code after it, recurse
//   once per level of nesting, and a deeply nested text would overflow the stack (a few
//   thousand levels do on a thread of 1 MB). A saved state holds a tag per parameter;
// - an '&' without a ';' among the maxStateBlockReferenceBytes bytes from it on: at every
//   '&' that does not start a reference it knows, the reader looks for the ';' ending it
//   all the way to the end of the text, so a text of '&'s took time growing with its square.
//   The longest reference the reader takes (a decimal one of 12 digits) has 15 bytes;
// - a text longer than maxStateBlockTextBytes: every name in the text goes into JUCE's string
//   pool, a sorted array that each new name is inserted into, so a text of many names took
//   time growing faster than its length. A saved state is under 1 KB. Refused before any
//   scan, such a block costs no more than it takes the host to hand it over.
// Every check covers the whole text the block gives, zero bytes included: the reader stops
// at the first zero byte, but a reader that stepped over one would go on to what follows.
inline constexpr int maxStateBlockTags = 256;
inline constexpr int maxStateBlockReferenceBytes = 16;
inline constexpr int maxStateBlockTextBytes = 8 * 1024;

// Whether `text` is UTF-8 in its shortest form (RFC 3629): no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate and nothing above U+10FFFF.
inline bool isStrictUtf8 (std::string_view text)
{
    return juce::CharPointer_UTF8::isWellFormed (text.data(), text.size());
}

// Whether every '&' in `text` has a ';' among the maxStateBlockReferenceBytes bytes that
// start with it.
inline bool referencesEndNearby (std::string_view text)
{
    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
        if (text.substr (at, static_cast<size_t> (maxStateBlockReferenceBytes)).find (';') == std::string_view::npos)
            return false;

    return true;
}

inline bool stateBlockTextIsSafeToParse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true; // no text: getXmlFromBinary refuses the block itself

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return true;

    if (std::min (sizeInBytes - 8, length) > maxStateBlockTextBytes)
        return false;

    const std::string_view text (bytes + 8, static_cast<size_t> (std::min (sizeInBytes - 8, length)));

    return isStrictUtf8 (text)
        && text.find ("<?", 1) == std::string_view::npos
        && text.find ("<!") == std::string_view::npos
        && std::count (text.begin(), text.end(), '<') <= maxStateBlockTags
        && referencesEndNearby (text);
}

// The part of a restored tree that the parameters keep: for each parameter, the child that
// names it in its "id" (the last one, which the parameter tree reads its value from), with
// only its "id" and "value" (the value the parameter takes from it), in the order the child
// had them. Other children, other properties and anything nested deeper are left out:
// whatever a damaged or hand-made block brought along would otherwise be written back at
// every later save, where it could make the saved state larger than a restore accepts.
//
// A child holding an attribute twice keeps the first: a parameter takes the first, and the
// next save would otherwise write only the last, so the state would change on its way
// through the host. A "value" that reads as not-a-number ("nan" parses as one) counts as
// missing: JUCE's parameters pass it through their range unclamped, so the parameter, and
// the audio, would become NaN.
//
// Each value is written as the parameter tree writes it, and a parameter the tree does not
// name gets a child of its own after the others with its default, as the parameter tree
// would add it (in the order of the IDs), so that what the next save writes depends on the
// restored state alone. The tree rewrites a value only when its parameter changes: without
// this, text that reads as the value the parameter already held ("5" for a switch that was
// on) would be saved as it came, and a parameter at its default would be saved without a
// value, where one that was moved there is saved with it. Every state the plug-ins save names
// every parameter with such a value, and reads back to the same tree.
//
// Every lookup here is of a name in one child or of an ID among the parameters, so the time
// it takes grows with the tree's size, however many names the tree holds.
inline juce::ValueTree parameterPartOf (const juce::AudioProcessorValueTreeState& parameters,
                                        const juce::ValueTree& restored)
{
    static const juce::Identifier id ("id"), value ("value");
    std::vector<bool> keep (static_cast<size_t> (restored.getNumChildren()), false);
    std::set<juce::String> named;

    for (int i = restored.getNumChildren(); --i >= 0;)
    {
        const auto paramID = restored.getChild (i).getProperty (id).toString();

        if (parameters.getParameter (paramID) != nullptr && named.insert (paramID).second)
            keep[static_cast<size_t> (i)] = true;
    }

    juce::ValueTree kept (restored.getType());

    for (int i = 0; i < restored.getNumChildren(); ++i)
    {
        if (! keep[static_cast<size_t> (i)])
            continue;

        const auto child = restored.getChild (i);
        const auto* range = parameters.getParameter (child.getProperty (id).toString());
        juce::ValueTree parameter (child.getType());
        bool seenID = false, seenValue = false;

        for (int p = 0; p < child.getNumProperties(); ++p)
        {
            const auto name = child.getPropertyName (p);

            if (name == id && ! std::exchange (seenID, true))
                parameter.setProperty (name, child.getProperty (name), nullptr);

            // The value the parameter will hold: the text's number snapped to the parameter's
            // steps and clamped to its range.
            if (name == value && ! std::exchange (seenValue, true))
            {
                const auto number = static_cast<float> (child.getProperty (name));

                if (! std::isnan (number))
                    parameter.setProperty (name, range->convertFrom0to1 (range->convertTo0to1 (number)), nullptr);
            }
        }

        if (! parameter.hasProperty (value))
            parameter.setProperty (value, range->convertFrom0to1 (range->getDefaultValue()), nullptr);

        kept.appendChild (parameter, nullptr);
    }

    std::set<juce::String> unnamed;

    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (parameters.getParameter (ranged->getParameterID()) == ranged && named.count (ranged->getParameterID()) == 0)
                unnamed.insert (ranged->getParameterID());

    for (const auto& paramID : unnamed)
    {
        const auto* range = parameters.getParameter (paramID);
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty (id, paramID, nullptr);
        parameter.setProperty (value, range->convertFrom0to1 (range->getDefaultValue()), nullptr);
        kept.appendChild (parameter, nullptr);
    }

    return kept;
}

// `beforeReplacing`, when given, sees the restored tree just before its parameter part
// replaces the parameters' state: a processor can take out what it keeps outside the
// parameter tree (a property it reads there, as ValueTree reads one, is the first of its
// name).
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

        if (beforeReplacing)
            beforeReplacing (tree);

        parameters.replaceState (parameterPartOf (parameters, tree));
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
