#pragma once

// States at and just past the bounds a restore keeps to, made from a valid state with the
// shapes of tests/support/HeavyStates.h: in the plug-in's block, its text's tags
// (brask::maxStateBlockTags) and length (brask::maxStateBlockTextBytes); in the private data
// of JUCE's trailer, its size and the nesting of its trees and arrays (the bounds that
// cmake/juce-patches gives JUCE's VST3 client and binary readers). The fuzzers restore the
// heaviest of them as they start, to check that their restore thread's stack holds every
// restore the bounds allow (RestoreThread.h); the seed writer writes them as seeds.

#include "../../common/BraskStateBlock.h"
#include "support/HeavyStates.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace brask_fuzz::bounds
{
namespace heavy = brask::testing::heavy;

inline constexpr int blockTags = brask::maxStateBlockTags;
inline constexpr size_t blockTextBytes = static_cast<size_t> (brask::maxStateBlockTextBytes);
inline constexpr int treeDepth = 256;                 // JUCE's binary tree reader reads no deeper (nor its
                                                      // var reader deeper in arrays)
inline constexpr size_t privateDataBytes = 64 * 1024; // JUCE's VST3 client reads no larger trailer

struct NamedState
{
    std::string name, bytes;
};

inline int tagsIn (const std::string& text) { return static_cast<int> (std::count (text.begin(), text.end(), '<')); }

inline std::string blockOfText (const std::string& text) { return heavy::blockAround (text, true); }

// The valid text up to its root element's opening tag, then elements opened inside each
// other and never closed, up to `tags` '<' in all: the deepest JUCE's XML reader goes in a
// text of that many tags (the text then fails to parse).
inline std::string textWithOpenTags (const std::string& validText, int tags)
{
    const auto rootEnd = validText.find ('>', validText.find ('<', validText.find ("?>") + 2)) + 1;
    auto text = validText.substr (0, rootEnd);

    for (auto n = tagsIn (text); n < tags; ++n)
        text += "<x>";

    return text;
}

// The valid text with elements nested inside its root, each closed, up to `tags` '<' in all:
// the deepest nesting that parses and goes on through the tree code of a restore.
inline std::string textWithNestedTags (const std::string& validText, int tags)
{
    const auto spare = std::max (0, tags - tagsIn (validText));
    std::string nested;

    for (int i = 0; i < spare / 2; ++i)
        nested += "<x>";

    if (spare % 2 != 0)
        nested += "<x/>";

    for (int i = 0; i < spare / 2; ++i)
        nested += "</x>";

    return heavy::withRootContent (validText, nested);
}

// The valid text with characters inside its root, to `bytes` bytes in all.
inline std::string textOfLength (const std::string& validText, size_t bytes)
{
    if (bytes < validText.size())
        throw std::invalid_argument ("a text shorter than the valid one");

    return heavy::withRootContent (validText, std::string (bytes - validText.size(), 'x'));
}

// Trees nested `treeLevels` deep below the private data's root, the deepest holding a
// property of arrays nested `arrayLevels` deep: where both readers are at their deepest.
inline std::string trailerWithNestedTreesAndArrays (const std::string& validState, int treeLevels, int arrayLevels)
{
    auto tree = heavy::validPrivateTree (validState);
    std::string chain;

    for (int i = 1; i < treeLevels; ++i)
        chain += heavy::nameBytes ("T") + heavy::compressedInt (0) + heavy::compressedInt (1);

    chain += heavy::nameBytes ("T") + heavy::compressedInt (1) + heavy::nameBytes ("a") + heavy::nestedArrays (arrayLevels)
             + heavy::compressedInt (0);
    tree.numChildren = 1;
    tree.children = chain;
    return heavy::withPrivateTree (validState, tree);
}

// A component state whose private data is `bytes` long: a string property fills it.
inline std::string trailerOfLength (const std::string& validState, size_t bytes)
{
    const auto privateSize = [&validState] (size_t length) {
        return heavy::split (heavy::trailerWithString (validState, length)).privateData.size();
    };

    // The string's length grows the private data by as much, but for its size's own bytes.
    const auto overhead = privateSize (0);

    for (auto length = bytes > overhead + 8 ? bytes - overhead - 8 : size_t { 0 }; length <= bytes; ++length)
        if (privateSize (length) == bytes)
            return heavy::trailerWithString (validState, length);

    throw std::invalid_argument ("no string makes the private data that long");
}

// The blocks the fuzzers restore as they start: at the bounds of the block's text, the
// deepest that its reader and the tree code after it recurse, and past them, where nothing
// may recurse at all.
inline std::vector<NamedState> heaviestBlocks (const std::string& validBlock)
{
    const auto text = heavy::textOf (validBlock);
    return {
        { "a text of " + std::to_string (blockTags) + " tags opened inside each other", blockOfText (textWithOpenTags (text, blockTags)) },
        { "a text of " + std::to_string (blockTags) + " tags nested and closed", blockOfText (textWithNestedTags (text, blockTags)) },
        { "a text of 6000 tags opened inside each other", blockOfText (textWithOpenTags (text, 6000)) },
        { "a text of " + std::to_string (blockTextBytes) + " bytes", blockOfText (textOfLength (text, blockTextBytes)) },
    };
}

// The component states the VST3 fuzzers restore as they start, besides those blocks: the
// private data at its bounds and past them.
inline std::vector<NamedState> heaviestTrailers (const std::string& validState)
{
    return {
        { "trailer trees nested 6000 deep", heavy::trailerWithNestedChildren (validState, 6000) },
        { "trailer arrays nested 6000 deep", heavy::trailerWithNestedArrays (validState, 6000) },
        { "trailer trees nested " + std::to_string (treeDepth) + " deep holding arrays nested 6000 deep",
          trailerWithNestedTreesAndArrays (validState, treeDepth - 1, 6000) },
        { "a trailer of " + std::to_string (privateDataBytes) + " bytes", trailerOfLength (validState, privateDataBytes) },
    };
}
} // namespace brask_fuzz::bounds
