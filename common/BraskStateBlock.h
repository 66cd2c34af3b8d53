#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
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
// - more than maxStateBlockTags tags ('<'): every element the reader makes, in the text or in
//   an entity's name, starts at one, so no text reaches the reader with more elements, nor
//   nested deeper, whatever a scan of it finds. A saved state holds a tag per parameter;
// - an '&' without a ';' among the maxStateBlockReferenceBytes bytes from it on: at every
//   '&' that does not start a reference it knows, the reader looks for the ';' ending it
//   all the way to the end of the text, so a text of '&'s took time growing with its square.
//   The longest reference the reader takes (a decimal one of 12 digits) has 15 bytes;
// - a text longer than maxStateBlockTextBytes: every name in the text goes into JUCE's string
//   pool, a sorted array that each new name is inserted into, so a text of many names took
//   time growing faster than its length, and every attribute costs a few allocations: 4 KB of
//   the shortest attributes take about 0.2 ms to restore. A saved state is under 1 KB. Refused
//   before any scan, such a block costs no more than it takes the host to hand it over;
// - a numeric character reference ("&#65;", "&#x41;") that is not whole or does not name a
//   Unicode scalar value (0, a surrogate, or above U+10FFFF): the reader wrote whatever number
//   it read as if it were a character, as bytes that are not UTF-8 (0x400000 became an
//   overlong NUL, which ended an id early, so "gain&#x400000;junk" named Gain);
// - elements nested more than maxStateBlockNesting deep, counting the root as one: the reader
//   and the tree code after it recurse once per level, and a "</" without a '>' after it
//   closes every open element, each of which looks for that '>' to the end of the text, and
//   freeing a deep tree tells each level of every change below it. The plug-ins write two
//   levels (the root and its parameters).
// Every check but the last covers the whole text the block gives, zero bytes included: the
// reader stops at the first zero byte, but a reader that stepped over one would go on to what
// follows. The nesting is that of the elements the reader makes, so that check follows the
// reader over the text it reads.
inline constexpr int maxStateBlockTags = 256;
inline constexpr int maxStateBlockReferenceBytes = 16;
inline constexpr int maxStateBlockTextBytes = 4 * 1024;
inline constexpr int maxStateBlockNesting = 16;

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

// Whether every "&#" in `text` starts a whole numeric character reference, in the forms JUCE's
// reader takes (up to 12 decimal digits, or 'x' and up to 8 hexadecimal ones, then ';'), of a
// Unicode scalar value: 1 to U+D7FF or U+E000 to U+10FFFF. JUCE's writer writes a decimal
// reference for every character outside plain ASCII text, always of such a value.
inline bool numericReferencesNameCharacters (std::string_view text)
{
    for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 1))
    {
        auto next = at + 2;
        const bool hex = next < text.size() && (text[next] == 'x' || text[next] == 'X');
        next += hex ? 1 : 0;
        const auto start = next;
        std::uint64_t value = 0;

        for (; next < text.size() && text[next] != ';'; ++next)
        {
            const auto c = text[next];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                            : -1;

            if (digit < 0 || next - start == (hex ? 8u : 12u))
                return false;

            value = value * (hex ? 16u : 10u) + static_cast<std::uint64_t> (digit);
        }

        if (next == start || next == text.size() || value == 0 || (value >= 0xd800 && value <= 0xdfff) || value > 0x10ffff)
            return false;
    }

    return true;
}

namespace detail
{
// Goes through a text as JUCE's XML reader (juce::XmlDocument, as of JUCE 7.0.5) does, step
// for step, without making anything, and finds how deeply the elements it would make nest:
// the root counts as one, an element inside it as two. The steps that decide where an element
// starts and where its content ends are the reader's own, with its own tests for white space
// and for the characters of a name (both may depend on the locale), so that no text reaches
// the reader nested deeper than this finds: a '>' or "/>" inside a quoted value, a "</" the
// reader skips, the elements an unknown entity's name holds (which it reads as elements where
// that name starts with '<'), a name after a gap ("< x>"), an attribute without quotes (which
// ends its element there). It stops as soon as the nesting passes `bound`.
//
// Called only on a text that passed every other check of stateBlockTextIsSafeToScan: strict
// UTF-8, every '&' followed by a ';' within maxStateBlockReferenceBytes, so that every step
// here, as in the reader, moves on through the text in time growing with its length, and every
// numeric reference whole, so that it reads as the reader reads a whole one. (Where "</" has no '>' after it, the
// reader looks for one to the end of the text once for every open element, which all end
// there, and so does the document: this looks once, and stops.)
class XmlNesting
{
public:
    static int deepest (const juce::String& text, int bound)
    {
        XmlNesting scan (text.getCharPointer(), bound);

        if (scan.skipHeader())
            scan.readNextElement (true);

        return scan.deepestSeen;
    }

private:
    using Pointer = juce::CharPointer_UTF8;

    XmlNesting (Pointer start, int boundToKeep) : input (start), bound (boundToKeep) {}

    Pointer input;
    const int bound;
    bool outOfData = false;
    int open = 0;           // elements whose content is being read
    int inEntities = 0;     // entities whose text is being read as elements
    int deepestSeen = 0;
    bool documentEnded = false;

    // Whether to stop: the nesting is past the bound, or the reader reads no further.
    bool done() const { return deepestSeen > bound || documentEnded; }

    // The reader's characters of a name: its table below 160, letters and digits (iswalnum,
    // which may depend on the locale) from there on.
    static bool isNameCharacter (juce::juce_wchar c)
    {
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                   || c == ':' || c == '.';

        return juce::CharacterFunctions::isLetterOrDigit (c);
    }

    // The reader's test (iswspace, which may depend on the locale), but for ASCII's printable
    // characters, which no locale counts as white space, and its six white-space characters,
    // which every locale does: the reader's steps, at a fraction of the cost.
    static bool isWhiteSpace (juce::juce_wchar c)
    {
        if (c > ' ' && c < 127)
            return false;

        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return true;

        return juce::CharacterFunctions::isWhitespace (c);
    }

    static Pointer endOfName (Pointer p)
    {
        while (isNameCharacter (*p))
            ++p;

        return p;
    }

    juce::juce_wchar readNextChar()
    {
        const auto c = input.getAndAdvance();

        if (c == 0)
        {
            outOfData = true;
            --input;
        }

        return c;
    }

    // White space, and the comments and instructions the reader skips with it.
    void skipNextWhiteSpace()
    {
        for (;;)
        {
            while (isWhiteSpace (*input))
                ++input;

            if (input.isEmpty())
            {
                outOfData = true;
                return;
            }

            if (*input != '<')
                return;

            const bool comment = input[1] == '!' && input[2] == '-' && input[3] == '-';

            if (! comment && input[1] != '?')
                return;

            input += comment ? 4 : 2;
            const auto end = input.indexOf (juce::CharPointer_ASCII (comment ? "-->" : "?>"));

            if (end < 0)
            {
                outOfData = true;
                return;
            }

            input += end + (comment ? 3 : 2);
        }
    }

    // The declaration, and a DTD (which the guard refuses before this runs); false where the
    // reader gives up before the root.
    bool skipHeader()
    {
        skipNextWhiteSpace();
        skipNextWhiteSpace();
        return ! outOfData;
    }

    // One element, from the '<' that starts it; false where the reader makes none.
    bool readNextElement (bool withContent)
    {
        skipNextWhiteSpace();

        if (outOfData || *input != '<')
            return false;

        ++input;
        auto end = endOfName (input);

        if (end == input)
        {
            skipNextWhiteSpace();
            end = endOfName (input);

            if (end == input)
                return false;
        }

        deepestSeen = std::max (deepestSeen, open + 1);

        if (done())
            return false;

        input = end;

        for (;;)
        {
            skipNextWhiteSpace();
            const auto c = *input;

            if (c == '/' && input[1] == '>')
            {
                input += 2;
                break;
            }

            if (c == '>')
            {
                ++input;

                if (withContent)
                    readContent();

                break;
            }

            if (! isNameCharacter (c))
                break;

            input = endOfName (input);
            skipNextWhiteSpace();

            if (readNextChar() != '=')
                return true;

            skipNextWhiteSpace();

            if (*input != '"' && *input != '\'')
                break;

            readQuotedValue();
        }

        return true;
    }

    // An element's content, up to its closing tag.
    void readContent()
    {
        ++open;

        while (! done())
        {
            const auto beforeWhiteSpace = input;
            skipNextWhiteSpace();

            if (outOfData)
                break;

            if (*input == '<')
            {
                if (input[1] == '/')
                {
                    // The reader skips to the next '>', whatever comes before it; where there
                    // is none, it stays, and every open element ends here (and in the text, not
                    // an entity's, the document with them).
                    const auto close = input.indexOf (static_cast<juce::juce_wchar> ('>'));

                    if (close >= 0)
                        input += close + 1;
                    else if (inEntities == 0)
                        documentEnded = true;

                    break;
                }

                if (input[1] == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;
                    const auto end = input.indexOf (juce::CharPointer_ASCII ("]]>"));

                    if (end < 0)
                    {
                        outOfData = true;
                        break;
                    }

                    input += end + 3;
                }
                else if (! readNextElement (true))
                {
                    break;
                }
            }
            else
            {
                input = beforeWhiteSpace;

                if (! readText())
                    break;
            }
        }

        --open;
    }

    // Text up to the next '<' that is not a comment's; false where the text ends first.
    bool readText()
    {
        for (;;)
        {
            const auto c = *input;

            if (c == '<')
            {
                if (! (input[1] == '!' && input[2] == '-' && input[3] == '-'))
                    return true;

                input += 4;
                const auto close = input.indexOf (juce::CharPointer_ASCII ("-->"));

                if (close < 0)
                {
                    outOfData = true;
                    return false;
                }

                input += close + 3;
            }
            else if (c == 0)
            {
                outOfData = true;
                return false;
            }
            else if (c == '&')
            {
                // An unknown entity whose name starts with '<' is read as elements, here.
                const auto entity = readEntity();

                if (entity.startsWithChar ('<') && entity[1] != 0)
                {
                    const auto resume = input;
                    const auto resumeOutOfData = outOfData;
                    input = entity.getCharPointer();
                    outOfData = false;
                    ++inEntities;

                    while (! done() && readNextElement (true))
                    {
                    }

                    --inEntities;
                    input = resume;
                    outOfData = resumeOutOfData;

                    if (done())
                        return false;
                }
            }
            else
            {
                while (*input != '<' && *input != '&' && *input != 0)
                    ++input;
            }
        }
    }

    // An attribute's value, from its opening quote.
    void readQuotedValue()
    {
        const auto quote = readNextChar();

        while (! outOfData)
        {
            const auto c = readNextChar();

            if (c == quote)
                return;

            --input;

            if (c == '&')
            {
                readEntity();
                continue;
            }

            for (;;)
            {
                const auto character = *input;

                if (character == quote)
                {
                    ++input;
                    return;
                }

                if (character == '&')
                    break;

                if (character == 0)
                {
                    outOfData = true;
                    break;
                }

                ++input;
            }
        }
    }

    // A reference or entity, from its '&'. Returns the name of one the reader does not know,
    // which it reads as the entity's text; nothing for the others (a character each).
    juce::String readEntity()
    {
        ++input;

        for (const char* known : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = static_cast<int> (std::char_traits<char>::length (known));

            if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (known), length) == 0)
            {
                input += length;
                return {};
            }
        }

        // A numeric reference: whole, as numericReferencesNameCharacters found before this runs,
        // so the reader takes it to its ';' as one character.
        if (*input == '#')
        {
            input += input.indexOf (static_cast<juce::juce_wchar> (';')) + 1;
            return {};
        }

        const auto start = input;
        const auto semicolon = input.indexOf (static_cast<juce::juce_wchar> (';'));

        if (semicolon < 0)
        {
            outOfData = true;
            return {};
        }

        input += semicolon + 1;
        return juce::String (start, static_cast<size_t> (semicolon));
    }
};
} // namespace detail

// How deeply the elements that JUCE's XML reader makes of `text` nest (the root counts as
// one); once past `bound`, the scan stops at the first level past it. For a text that passes
// stateBlockTextIsSafeToScan.
inline int xmlNestingOf (std::string_view text, int bound = maxStateBlockNesting)
{
    return detail::XmlNesting::deepest (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())), bound);
}

// Every check on a block's text but its nesting, which the scan of the nesting relies on. The
// length goes first: a longer text is refused before any scan.
inline bool stateBlockTextIsSafeToScan (std::string_view text)
{
    return text.size() <= static_cast<size_t> (maxStateBlockTextBytes)
        && isStrictUtf8 (text)
        && text.find ("<?", 1) == std::string_view::npos
        && text.find ("<!") == std::string_view::npos
        && std::count (text.begin(), text.end(), '<') <= maxStateBlockTags
        && referencesEndNearby (text)
        && numericReferencesNameCharacters (text);
}

// The text getXmlFromBinary reads from a block (its first min(size - 8, length) bytes after the
// header), or nothing where it reads none.
inline std::string_view stateBlockText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (length <= 0)
        return {};

    return { bytes + 8, static_cast<size_t> (std::min (sizeInBytes - 8, length)) };
}

inline bool stateBlockTextIsSafeToParse (const void* data, int sizeInBytes)
{
    const auto text = stateBlockText (data, sizeInBytes);

    if (text.empty())
        return true; // no text: getXmlFromBinary refuses the block itself

    return stateBlockTextIsSafeToScan (text) && xmlNestingOf (text) <= maxStateBlockNesting;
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
