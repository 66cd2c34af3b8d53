#pragma once

// Saved states damaged where JUCE 7.0.5's restore path once went astray: character
// references cut off at the end of the block's text or before a zero byte, an instruction
// after a zero byte, and the private-data trailer that JUCE's VST3 client appends to every
// component state with a wrong size, cut short, alone, or with counts its bytes cannot hold.
// Each case names what a restore must leave: the parameters as they were, or the state the
// damaged one was made from.

#include "BoundStates.h"
#include "HeavyStates.h"
#include "StateBytes.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace brask::testing
{
enum class AfterRestore
{
    unchanged,        // every parameter (and the host's bypass) as before the restore
    restored,         // as in the valid state the damaged one was made from
    restoredBypassed  // the same with the host's bypass on, which only JUCE's VST3 client reads
};

struct DamagedState
{
    std::string name;
    std::string bytes;
    AfterRestore expected;
};


// A valid block (as the processor's getStateInformation writes it) damaged in its text; each
// case must leave the parameters unchanged.
inline std::vector<DamagedState> damagedBlocks (const juce::MemoryBlock& validBlock)
{
    using namespace damaged_detail;
    const auto text = textOf (bytesOf (validBlock));

    // Three places for a reference: the root's own content, a child's content and an
    // attribute's value. `before` ends where the reference goes; `after` is the valid text
    // that follows it, which a reader that stepped over a zero byte would go on to read and,
    // complete as it is, restore.
    struct Place
    {
        const char* name;
        std::string before, after;
    };

    const auto rootEnd = text.find ('>', text.find ('<', text.find ("?>") + 2)) + 1;
    const auto childEnd = text.find ("/>", rootEnd);
    const auto valueStart = text.find ("value=\"", rootEnd) + 7;
    const auto valueEnd = text.find ('"', valueStart);
    require (rootEnd > 0 && childEnd != std::string::npos && valueEnd != std::string::npos, "no child with a value");

    const Place places[] = {
        { "at the top level", text.substr (0, rootEnd), text.substr (rootEnd) },
        { "in a child", text.substr (0, childEnd) + ">", "</" + text.substr (rootEnd + 1, text.find_first_of (" />", rootEnd + 1) - rootEnd - 1) + ">" + text.substr (childEnd + 2) },
        { "in an attribute", text.substr (0, valueStart), text.substr (valueEnd) },
    };

    std::vector<DamagedState> cases;

    for (const auto& place : places)
    {
        for (const std::string cut : { "&#", "&#x", "&#x1", "&#1" })
        {
            cases.push_back ({ "'" + cut + "' " + place.name + " at the end of the text",
                               blockAround (place.before + cut, false), AfterRestore::unchanged });
            cases.push_back ({ "'" + cut + "' " + place.name + " at the end of the text, then the zero byte",
                               blockAround (place.before + cut, true), AfterRestore::unchanged });
            cases.push_back ({ "'" + cut + "' " + place.name + " before a zero byte",
                               blockAround (place.before + cut + std::string (1, '\0') + place.after, true),
                               AfterRestore::unchanged });
        }
    }

    // A reader that stepped over the zero byte would meet an instruction followed by text
    // inside an element, which JUCE's reader goes round for ever.
    cases.push_back ({ "an instruction after a zero byte",
                       blockAround (places[0].before + "&#x1" + std::string (1, '\0') + "<?x?>text" + places[0].after, true),
                       AfterRestore::unchanged });
    cases.push_back ({ "an instruction after a zero byte, no reference before it",
                       blockAround (places[0].before + std::string (1, '\0') + "<?x?>text" + places[0].after, true),
                       AfterRestore::unchanged });
    return cases;
}

// A valid component state (as the VST3 module's getState writes it: the plug-in's block and
// JUCE's trailer) damaged in its block or its trailer.
inline std::vector<DamagedState> damagedComponentStates (const juce::MemoryBlock& validState)
{
    using namespace damaged_detail;
    const auto state = bytesOf (validState);
    const auto parts = split (state);
    const auto& block = parts.block;
    const auto& privateData = parts.privateData;
    const auto total = static_cast<std::uint64_t> (state.size());
    const auto fixedTrailerBytes = static_cast<std::uint64_t> (trailerIdentifier.size() + 16);

    // JUCE's private data is a ValueTree without children: its type, a property count right
    // after it, the properties, and a child count of 0 as its last byte.
    const auto typeEnd = privateData.find ('\0');
    require (typeEnd != std::string::npos && typeEnd + 2 < privateData.size() && privateData.back() == '\0',
             "private data without a property count or with children");
    const std::string hugeCount = "\x04\xff\xff\xff\x7f"; // 2^31 - 1 as a compressed int

    std::vector<DamagedState> cases;

    for (auto& c : damagedBlocks (juce::MemoryBlock (block.data(), block.size())))
        cases.push_back ({ c.name + ", then a valid trailer", c.bytes + trailer (privateData, privateData.size()), c.expected });

    // A size the data cannot hold: the trailer is ignored, and the plug-in's block, complete
    // before it, restores.
    cases.push_back ({ "a trailer whose size reaches past the state's start",
                       block + trailer (privateData, total - trailerIdentifier.size() - 8 + 1), AfterRestore::restored });
    cases.push_back ({ "a trailer whose size leaves no room for the zero before the private data",
                       block + trailer (privateData, total - fixedTrailerBytes + 1), AfterRestore::restored });
    cases.push_back ({ "a trailer of size 2^63 - 1", block + trailer (privateData, 0x7fffffffffffffffull), AfterRestore::restored });
    cases.push_back ({ "a trailer of size 2^64 - 1", block + trailer (privateData, ~std::uint64_t {}), AfterRestore::restored });
    // Size 0: no private data; the bytes of the tree left in place read as part of the block,
    // after its text.
    cases.push_back ({ "a trailer of size 0", block + trailer (privateData, 0), AfterRestore::restored });

    // Cut short at its end: without the identifier there is no trailer, and the block restores.
    for (const size_t cut : { size_t { 1 }, size_t { 15 }, size_t { 23 }, size_t { 24 } })
        cases.push_back ({ "a state cut short by " + std::to_string (cut) + " bytes inside its trailer",
                           state.substr (0, state.size() - cut), AfterRestore::restored });

    // Cut short inside the private data, size and identifier kept: the private data then
    // starts that many bytes earlier, and the block before it loses its end (its root's
    // closing tag and the end of its last child, which no reader can do without).
    require (privateData.size() > 24, "private data too short");
    cases.push_back ({ "a trailer whose private data lost 24 bytes",
                       block + trailer (privateData.substr (0, privateData.size() - 24), privateData.size()),
                       AfterRestore::unchanged });

    cases.push_back ({ "a trailer alone", trailer (privateData, privateData.size()), AfterRestore::unchanged });
    cases.push_back ({ "a trailer alone without the zero before its private data",
                       privateData + littleEndian64 (privateData.size()) + trailerIdentifier, AfterRestore::unchanged });

    // Counts that the private data cannot hold: its tree reads as far as it can, and the block
    // restores.
    const auto countEnd = typeEnd + 2 + static_cast<size_t> (privateData[typeEnd + 1] & 0x7f);
    auto manyProperties = privateData.substr (0, typeEnd + 1) + hugeCount + privateData.substr (countEnd);
    cases.push_back ({ "a trailer with a property count of 2^31 - 1",
                       block + trailer (manyProperties, manyProperties.size()), AfterRestore::restored });
    auto manyChildren = privateData.substr (0, privateData.size() - 1) + hugeCount;
    cases.push_back ({ "a trailer with a child count of 2^31 - 1",
                       block + trailer (manyChildren, manyChildren.size()), AfterRestore::restored });
    return cases;
}

// A valid component state made large, deep or wide (tests/support/HeavyStates.h), filled to
// the bounds of a restore and just past them (tests/support/BoundStates.h), or given what
// JUCE's readers treat specially: a binary attribute that declares more than its text holds,
// entities a DTD defines, trailer strings that are not UTF-8. Each case names what a restore
// must leave, as above:
// - the block is refused, and the parameters stay as they were, when its text is longer
//   than the bound, holds more tags, nests its elements deeper, holds an '&' whose ';' is
//   farther than a reference reaches or a numeric reference to no character, or declares
//   entities;
// - private data larger than its bound is not read, nor is a tree or array nested deeper
//   than its bound, nor anything after a string that is not UTF-8, and the block before it
//   restores;
// - what the parameters do not keep (an attribute the block's root should not have) is
//   left out, and the rest restores.
inline std::vector<DamagedState> heavyComponentStates (const juce::MemoryBlock& validState)
{
    using namespace damaged_detail;
    namespace h = heavy;
    const auto state = bytesOf (validState);
    const auto text = h::textOfState (state);
    const auto withText = [&state] (const std::string& t) { return h::componentStateWithText (state, t); };
    constexpr size_t megabytes8 = 8 * 1024 * 1024;
    const auto n = [] (auto count) { return std::to_string (count); };

    std::vector<DamagedState> cases = {
        { "a base64: attribute declaring -6 bytes", h::blockWithBase64Attribute (state, -6), AfterRestore::restored },
        { "a base64: attribute declaring 150,000,000 bytes", h::blockWithBase64Attribute (state, 150'000'000), AfterRestore::restored },
        { "a base64: attribute declaring 2^31 - 1 bytes", h::blockWithBase64Attribute (state, 0x7fffffff), AfterRestore::restored },
        { "trailer children nested 1,000,000 deep", h::trailerWithNestedChildren (state, 1'000'000), AfterRestore::restored },
        { "trailer arrays nested 1,000,000 deep", h::trailerWithNestedArrays (state, 1'000'000), AfterRestore::restored },
        { "400,000 trailer properties", h::trailerWithProperties (state, 400'000), AfterRestore::restored },
        { "400,000 trailer children side by side", h::trailerWithChildren (state, 400'000), AfterRestore::restored },
        { "an 8 MB trailer string", h::trailerWithString (state, megabytes8), AfterRestore::restored },
        { "a trailer binary value declaring more than the stream holds", h::trailerWithBinary (state, 0x7ffffffe), AfterRestore::restored },
        { "400,000 attributes", h::blockWithAttributes (state, 400'000), AfterRestore::unchanged },
        { "8 MB of text", h::blockWithCharacters (state, megabytes8), AfterRestore::unchanged },
        { "an 8 MB attribute value", h::blockWithAttributeValue (state, megabytes8), AfterRestore::unchanged },
        // Each bound of the block's text, met and passed by one.
        { "a text of " + n (bounds::blockTextBytes) + " bytes", withText (bounds::textOfLength (text, bounds::blockTextBytes)),
          AfterRestore::restored },
        { "a text of " + n (bounds::blockTextBytes + 1) + " bytes", withText (bounds::textOfLength (text, bounds::blockTextBytes + 1)),
          AfterRestore::unchanged },
        { n (bounds::blockTags) + " tags without a declaration", withText (h::textWithoutDeclarationPaddedTo (text, bounds::blockTags)),
          AfterRestore::restored },
        { n (bounds::blockTags + 1) + " tags without a declaration", withText (h::textWithoutDeclarationPaddedTo (text, bounds::blockTags + 1)),
          AfterRestore::unchanged },
        { "a reference of " + n (bounds::referenceBytes) + " bytes", withText (bounds::textWithReferenceOf (text, bounds::referenceBytes)),
          AfterRestore::restored },
        { "a reference of " + n (bounds::referenceBytes + 1) + " bytes", withText (bounds::textWithReferenceOf (text, bounds::referenceBytes + 1)),
          AfterRestore::unchanged },
        // JUCE's reader looked for the ';' of every '&' to the end of the text.
        { "a text of '&' to its bound", withText (bounds::textOfLength (text, bounds::blockTextBytes, '&')), AfterRestore::unchanged },
    };

    // The deepest trailers the bounds let through and some far past them, the costliest states
    // inside the bounds (every one restores), and strings in the trailer that are not UTF-8:
    // JUCE's client turned the bypass's into a bool, reading past its end.
    for (auto& deep : bounds::heaviestTrailers (state))
        cases.push_back ({ std::move (deep.name), std::move (deep.bytes),
                           deep.hostBypassOn ? AfterRestore::restoredBypassed : AfterRestore::restored });

    // One byte past its bound, the private data is not read, and the bypass stays off.
    cases.push_back ({ "a trailer of " + n (bounds::privateDataBytes + 1) + " bytes, the host's bypass on",
                       h::trailerWithBypassOnOfSize (state, bounds::privateDataBytes + 1), AfterRestore::restored });

    for (auto& costly : bounds::costliestStates (state))
        cases.push_back ({ "costliest inside the bounds: " + costly.name, std::move (costly.bytes), AfterRestore::restored });

    for (const auto& malformed : h::malformedUtf8())
        cases.push_back ({ "a trailer whose bypass is a string: " + malformed.name, h::trailerWithBypassString (state, malformed.bytes),
                           AfterRestore::restored });

    // Elements nested to the bound restore, one level deeper is refused, however they nest;
    // and elements opened to the tag bound, never closed.
    for (const auto& shape : bounds::nestingShapes())
        for (const auto depth : { bounds::blockNesting, bounds::blockNesting + 1 })
            cases.push_back ({ shape.name + " nested " + n (depth) + " deep", withText (shape.make (text, depth)),
                               depth <= bounds::blockNesting ? AfterRestore::restored : AfterRestore::unchanged });

    cases.push_back ({ n (bounds::blockTags) + " tags, nested and left open", withText (bounds::textWithOpenTags (text, bounds::blockTags)),
                       AfterRestore::unchanged });

    // Numeric references in an id and in a value: one that names no Unicode scalar value is
    // refused (JUCE wrote its number as bytes that are not UTF-8, and 0x400000 as an overlong
    // NUL that ended the id, so that "<id>&#x400000;junk" named the parameter); one that does is
    // read. The id is that of an element added after the others, with a value of 1: read, it
    // names no parameter, and the element is left out. The value is the first parameter's,
    // followed by the reference: read, it is the number before it.
    for (const auto& [reference, names] : h::numericReferences())
    {
        const auto after = names ? AfterRestore::restored : AfterRestore::unchanged;
        cases.push_back ({ "'" + reference + "' in an added element's id", withText (h::withFirstParameterCopied (text, reference + "junk", "1")),
                           after });
        cases.push_back ({ "'" + reference + "' after a value", withText (h::withFirstParameterAttribute (text, "value", reference)), after });
    }

    // Entities: one that adds a parameter's element (the first one the valid text has, with
    // another value), and one that refers to itself.
    const auto param = text.substr (text.find ('<', text.find ('>', text.find ('<', text.find ("?>") + 2)) + 1));
    const auto element = param.substr (0, param.find ("/>") + 2);
    const auto valueStart = element.find ("value=\"") + 7;
    auto added = element.substr (0, valueStart) + "0.5" + element.substr (element.find ('"', valueStart));
    std::replace (added.begin(), added.end(), '"', '\'');
    const auto declarationEnd = text.find ("?>") + 2;
    const auto rootName = text.substr (text.find ('<', declarationEnd) + 1,
                                       text.find_first_of (" />", text.find ('<', declarationEnd)) - text.find ('<', declarationEnd) - 1);
    const auto withEntity = [&] (const std::string& definition, const std::string& rootWithReference)
    {
        return text.substr (0, declarationEnd) + "<!DOCTYPE " + rootName + " [<!ENTITY e \"" + definition + "\">]>"
               + rootWithReference;
    };
    const auto body = text.substr (declarationEnd);

    cases.push_back ({ "a DTD whose entity adds a parameter",
                       h::componentStateWithText (state, withEntity (added, h::withRootContent (body, "&e;"))),
                       AfterRestore::unchanged });
    cases.push_back ({ "a DTD whose entity refers to itself",
                       h::componentStateWithText (state, withEntity ("x&e;", h::withRootContent (body, "&e;"))),
                       AfterRestore::unchanged });
    return cases;
}
} // namespace brask::testing
