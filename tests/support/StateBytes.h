#pragma once

// The bytes of saved states as JUCE writes them: the plug-in's block (copyXmlToBinary's magic
// number, the text's length, the text) and the trailer JUCE's VST3 client appends after it (a
// zero int64, the private data, its size as an int64 and an identifier). For tests that take
// a valid state apart and put a damaged or heavy one together.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace brask::testing
{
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
} // namespace brask::testing
