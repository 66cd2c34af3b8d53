#pragma once

// Saved states damaged where JUCE 7.0.5's restore path once went astray: character
// references cut off at the end of the block's text or before a zero byte, an instruction
// after a zero byte, and the private-data trailer that JUCE's VST3 client appends to every
// component state with a wrong size, cut short, alone, or with counts its bytes cannot hold.
// Each case names what a restore must leave: the parameters as they were, or the state the
// damaged one was made from.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace brask::testing
{
enum class AfterRestore
{
    unchanged, // every parameter (and the host's bypass) as before the restore
    restored   // as in the valid state the damaged one was made from
};

struct DamagedState
{
    std::string name;
    std::string bytes;
    AfterRestore expected;
};

namespace damaged_detail
{
inline std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

inline void require (bool condition, const char* what)
{
    if (! condition)
        throw std::runtime_error (std::string ("not a state as JUCE writes it: ") + what);
}

inline std::uint32_t readLittleEndian32 (const std::string& s, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char> (s[at + static_cast<size_t> (i)]);
    return v;
}

inline std::string littleEndian32 (std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char> ((v >> (8 * i)) & 0xff);
    return s;
}

inline std::string littleEndian64 (std::uint64_t v)
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += static_cast<char> ((v >> (8 * i)) & 0xff);
    return s;
}

// A block as copyXmlToBinary writes it around `text`: the magic number, the length, the text
// and, when `terminated`, the zero byte after it (the length then counts the text alone).
inline std::string blockAround (const std::string& text, bool terminated)
{
    return littleEndian32 (0x21324356) + littleEndian32 (static_cast<std::uint32_t> (text.size())) + text
           + (terminated ? std::string (1, '\0') : std::string());
}

// The text of a block written by copyXmlToBinary.
inline std::string textOf (const std::string& block)
{
    require (block.size() > 9 && readLittleEndian32 (block, 0) == 0x21324356, "no XML block");
    const auto length = readLittleEndian32 (block, 4);
    require (length + 8 < block.size(), "XML block shorter than its length");
    return block.substr (8, length);
}

// The parts of a component state: the plug-in's block, then the trailer (a zero int64, the
// private data, its size as an int64 and the identifier).
struct ComponentState
{
    std::string block, privateData;
};

inline const std::string trailerIdentifier = "JUCEPrivateData";

inline ComponentState split (const std::string& state)
{
    const auto idSize = trailerIdentifier.size();
    require (state.size() > idSize + 16 && state.compare (state.size() - idSize, idSize, trailerIdentifier) == 0,
             "no trailer");
    std::uint64_t size = 0;
    std::memcpy (&size, state.data() + state.size() - idSize - 8, 8);
    require (size + idSize + 16 <= state.size(), "trailer larger than the state");
    const auto privateStart = state.size() - idSize - 8 - size;
    require (state.compare (privateStart - 8, 8, std::string (8, '\0')) == 0, "no zero before the private data");
    return { state.substr (0, privateStart - 8), state.substr (privateStart, size) };
}

inline std::string trailer (const std::string& privateData, std::uint64_t declaredSize)
{
    return std::string (8, '\0') + privateData + littleEndian64 (declaredSize) + trailerIdentifier;
}
} // namespace damaged_detail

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
} // namespace brask::testing
