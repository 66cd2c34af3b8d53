#pragma once

// States at and just past the bounds a restore keeps to, made from a valid state with the
// shapes of HeavyStates.h. In the plug-in's block: its text's tags (brask::maxStateBlockTags),
// the nesting of its elements (brask::maxStateBlockNesting), the reach of its references
// (brask::maxStateBlockReferenceBytes) and its length (brask::maxStateBlockTextBytes). In the
// private data of JUCE's trailer: its size (BRASK_JUCE_MAX_PRIVATE_DATA_BYTES) and the
// nesting of its trees and arrays (BRASK_JUCE_MAX_BINARY_NESTING), the bounds
// cmake/juce-patches gives JUCE's VST3 client and binary readers. Each bound is defined there
// once; these take it from there.
//
// - heaviestBlocks and heaviestTrailers: the deepest restores the bounds allow, and states
//   far past them. The fuzzers restore them as they start, to check that their restore
//   thread's stack holds every restore the bounds allow (SmallStack.h).
// - nestingShapes: the ways of nesting elements in the block that a scan could count apart
//   from JUCE's reader, each made at a given depth (brask::maxStateBlockNesting bounds it).
// - costliestStates: the shapes inside the bounds whose restore costs the most for their
//   size (the most distinct names, one name repeated among many, references to the end of the
//   text, elements left open at every level before a "</" that each level looks past to the
//   end of the text, a chain ending in many leaves), with names of their own for each round,
//   so that a benchmark can restore names never seen before.
// The damaged-state table, the seed writer and the restore benchmarks take them from here.

#include "../../common/BraskStateBlock.h"
#include "HeavyStates.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brask::testing::bounds
{
inline constexpr int blockTags = brask::maxStateBlockTags;
inline constexpr int blockNesting = brask::maxStateBlockNesting;
inline constexpr size_t blockTextBytes = static_cast<size_t> (brask::maxStateBlockTextBytes);
inline constexpr size_t referenceBytes = static_cast<size_t> (brask::maxStateBlockReferenceBytes);
inline constexpr int treeDepth = BRASK_JUCE_MAX_BINARY_NESTING;
inline constexpr size_t privateDataBytes = BRASK_JUCE_MAX_PRIVATE_DATA_BYTES;

struct NamedState
{
    std::string name, bytes;
    bool hostBypassOn = false; // whether the state turns the host's bypass on
};

inline int tagsIn (const std::string& text) { return static_cast<int> (std::count (text.begin(), text.end(), '<')); }

inline std::string blockOfText (const std::string& text) { return heavy::blockAround (text, true); }

// The largest count whose `measure` stays within `limit` (`measure` grows with the count).
inline int largestCountWithin (size_t limit, const std::function<size_t (int count)>& measure)
{
    int inside = 0, outside = 1;

    while (measure (outside) <= limit)
        outside *= 2;

    while (outside - inside > 1)
    {
        const auto middle = inside + (outside - inside) / 2;
        (measure (middle) <= limit ? inside : outside) = middle;
    }

    return inside;
}

// The valid text up to its root element's opening tag, then elements opened inside each
// other and never closed, up to `tags` '<' in all: nested far deeper than a restore reads
// (the text would not parse either).
inline std::string textWithOpenTags (const std::string& validText, int tags)
{
    const auto rootEnd = validText.find ('>', validText.find ('<', validText.find ("?>") + 2)) + 1;
    auto text = validText.substr (0, rootEnd);

    for (auto n = tagsIn (text); n < tags; ++n)
        text += "<x>";

    return text;
}

// The valid text with elements nested inside its root, each opened with `open` and closed with
// "</x>", the deepest `depth` levels down (the root is one, the parameters two) and empty.
inline std::string textWithElementsNestedTo (const std::string& validText, int depth, const std::string& open = "<x>")
{
    std::string nested;

    for (int level = 3; level <= depth; ++level)
        nested += open;

    nested += "<x/>";

    for (int level = 3; level <= depth; ++level)
        nested += "</x>";

    return heavy::withRootContent (validText, nested);
}

// The same, the two deepest levels in an entity's name: JUCE's reader reads the name of an
// entity it does not know as the entity's text, and such text that starts with '<' as
// elements, there.
inline std::string textWithEntityNestedTo (const std::string& validText, int depth)
{
    if (depth < 3)
        throw std::invalid_argument ("the entity's elements are two levels below the root");

    std::string nested;

    for (int level = 4; level <= depth; ++level)
        nested += "<x>";

    nested += "&<x><x/></x>;";

    for (int level = 4; level <= depth; ++level)
        nested += "</x>";

    return heavy::withRootContent (validText, nested);
}

// The valid text up to its root's closing tag, then elements opened inside each other down to
// `depth` levels (the root is one) and "</" with no '>' after it, padded with 'x' to `bytes`:
// JUCE's reader ends every open element there, the root too, and the text parses; each of them
// looks for the '>' to the end of the text.
inline std::string textWithElementsLeftOpen (const std::string& validText, int depth, size_t bytes = 0)
{
    auto text = validText.substr (0, validText.rfind ("</"));

    for (int level = 2; level <= depth; ++level)
        text += "<x>";

    text += "</";
    return text + std::string (bytes > text.size() ? bytes - text.size() : 0, 'x');
}

// How deeply `element` and the elements inside it nest, itself counting as one (text is not an
// element).
inline int nestingOf (const juce::XmlElement& element)
{
    int below = 0;

    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            below = std::max (below, nestingOf (*child));

    return below + 1;
}

// One way of nesting elements, at a given depth.
struct NestingShape
{
    std::string name, key; // the key in dashed words, for file names
    std::function<std::string (const std::string& validText, int depth)> make;
};

// The ways of nesting that a scan of the text could count differently from JUCE's reader: plain,
// with quoted values that hold '>', "/>" and "</", with a gap before the name ("< x>"), in an
// entity's name, and left open before a "</" without a '>'.
inline std::vector<NestingShape> nestingShapes()
{
    return {
        { "elements", "elements", [] (const std::string& t, int depth) { return textWithElementsNestedTo (t, depth); } },
        { "elements with quoted '>', '/>' and '</'", "quoted-values",
          [] (const std::string& t, int depth) { return textWithElementsNestedTo (t, depth, "<x a=\"/>\" b='>' c=\"</\">"); } },
        { "elements with a gap before the name", "gap-before-name",
          [] (const std::string& t, int depth) { return textWithElementsNestedTo (t, depth, "< x>"); } },
        { "elements in an entity's name", "entity-name", textWithEntityNestedTo },
        { "elements left open before '</'", "left-open", [] (const std::string& t, int depth) { return textWithElementsLeftOpen (t, depth); } },
    };
}

// The valid text with characters `c` inside its root, to `bytes` bytes in all.
inline std::string textOfLength (const std::string& validText, size_t bytes, char c = 'x')
{
    if (bytes < validText.size())
        throw std::invalid_argument ("a text shorter than the valid one");

    return heavy::withRootContent (validText, std::string (bytes - validText.size(), c));
}

// The valid text with an attribute on its root whose value holds a reference of `bytes` bytes,
// '&' and ';' included (a name the reader does not know, which it reads as text).
inline std::string textWithReferenceOf (const std::string& validText, size_t bytes)
{
    if (bytes < 3)
        throw std::invalid_argument ("a reference has at least three bytes");

    return heavy::withRootAttributes (validText, " r=\"&" + std::string (bytes - 2, 'e') + ";\"");
}

// The valid text with an attribute on its root whose value is references ("&amp;") up to
// `bytes` bytes of text in all: the reader appends each to the value it has read so far.
inline std::string textWithReferencesTo (const std::string& validText, size_t bytes)
{
    const auto make = [&validText] (int count) {
        std::string value;

        for (int i = 0; i < count; ++i)
            value += "&amp;";

        return heavy::withRootAttributes (validText, " r=\"" + value + "\"");
    };

    return make (largestCountWithin (bytes, [&] (int count) { return make (count).size(); }));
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

inline size_t privateDataSize (const std::string& state) { return heavy::split (state).privateData.size(); }

// The shape `make` with the largest count whose private data fits the bound.
inline std::string trailerFilledWith (const std::function<std::string (int count)>& make)
{
    return make (largestCountWithin (privateDataBytes, [&] (int count) { return privateDataSize (make (count)); }));
}

// The block shape `make` with the largest count whose text fits the bound.
inline std::string blockFilledWith (const std::function<std::string (int count)>& make)
{
    const auto count = largestCountWithin (blockTextBytes, [&] (int n) { return heavy::textOfState (make (n)).size(); });
    const auto state = make (count);
    const auto block = heavy::split (state).block;

    if (! brask::stateBlockTextIsSafeToParse (block.data(), static_cast<int> (block.size())))
        throw std::logic_error ("a block inside the bounds is refused");

    return state;
}

// The component state of `blockState`'s block and `trailerState`'s trailer.
inline std::string withTrailerOf (const std::string& blockState, const std::string& trailerState)
{
    const auto privateData = heavy::split (trailerState).privateData;
    return heavy::split (blockState).block + heavy::trailer (privateData, privateData.size());
}

// The blocks the fuzzers restore as they start: the deepest the bounds let the reader and the
// tree code after it recurse, the longest text, and texts nested far past the bounds, which
// nothing may recurse through at all.
inline std::vector<NamedState> heaviestBlocks (const std::string& validBlock)
{
    const auto text = heavy::textOf (validBlock);
    const auto n = [] (auto count) { return std::to_string (count); };
    return {
        { "elements nested " + n (blockNesting) + " deep", blockOfText (textWithElementsNestedTo (text, blockNesting)) },
        { "elements left open " + n (blockNesting) + " deep before '</', " + n (blockTextBytes) + " bytes",
          blockOfText (textWithElementsLeftOpen (text, blockNesting, blockTextBytes)) },
        { "a text of " + n (blockTags) + " tags opened inside each other", blockOfText (textWithOpenTags (text, blockTags)) },
        { "a text of 6000 tags opened inside each other", blockOfText (textWithOpenTags (text, 6000)) },
        { "a text of " + n (blockTextBytes) + " bytes", blockOfText (textOfLength (text, blockTextBytes)) },
    };
}

// The component states the VST3 fuzzers restore as they start, besides those blocks: the
// private data at its bounds and past them (at its size bound, with the host's bypass on, so
// that whether it was read shows).
inline std::vector<NamedState> heaviestTrailers (const std::string& validState)
{
    return {
        { "trailer trees nested as deep as the private data's size allows",
          trailerFilledWith ([&] (int levels) { return heavy::trailerWithNestedChildren (validState, levels); }) },
        { "trailer arrays nested as deep as the private data's size allows",
          trailerFilledWith ([&] (int levels) { return heavy::trailerWithNestedArrays (validState, levels); }) },
        { "trailer trees nested 6000 deep", heavy::trailerWithNestedChildren (validState, 6000) },
        { "trailer arrays nested 6000 deep", heavy::trailerWithNestedArrays (validState, 6000) },
        { "a trailer of " + std::to_string (privateDataBytes) + " bytes, the host's bypass on",
          heavy::trailerWithBypassOnOfSize (validState, privateDataBytes), true },
    };
}

// Children nested below the private data's root, the deepest holding as many children side by
// side as the bound leaves room for: freeing such a tree tells every level all the tree below
// it of the change, so each leaf costs once per level above it. The chain takes about half the
// bytes (as deep as the reader reads children, or as the half allows), where the product of
// levels and leaves is largest.
inline std::string trailerChainWithWideBottom (const std::string& validState)
{
    const auto levels = std::min (treeDepth - 2, largestCountWithin (privateDataBytes / 2, [&] (int n) {
        return privateDataSize (heavy::trailerWithNestedChildren (validState, n));
    }));

    return trailerFilledWith ([&] (int leaves) { return heavy::trailerWithNestedChildren (validState, levels, leaves); });
}

// The shapes inside the bounds that cost the most to restore for their size, each filling its
// bound. Each `round` from 0 to 9999 gives names of their own, each round's below all those of
// the rounds before it: the order that costs JUCE's string pool the most (a sorted array, which
// each new name goes into in its place). The packed attributes' short names take rounds modulo
// packedRounds, with room for twice as many names as the text bound holds.
inline constexpr int packedNamesPerRound = 2 * (static_cast<int> (blockTextBytes) / 6 + 1);
inline constexpr int packedRounds = heavy::shortNameCount / packedNamesPerRound;

inline std::vector<NamedState> costliestStates (const std::string& validState, int round = 0)
{
    if (round < 0 || round > 9999)
        throw std::invalid_argument ("no such round");

    const auto number = std::to_string (9999 - round);
    const auto prefix = "r" + std::string (4 - number.size(), '0') + number + "n";
    const auto packed = blockFilledWith ([&] (int n) {
        return heavy::blockWithPackedAttributes (validState, n, heavy::shortNameCount - 1 - round % packedRounds * packedNamesPerRound);
    });
    const auto attributes = [&] (bool repeatOne) {
        return blockFilledWith ([&] (int n) { return heavy::blockWithAttributes (validState, n, prefix, repeatOne); });
    };
    const auto oneRepeated = attributes (true);
    const auto properties = trailerFilledWith ([&] (int n) { return heavy::trailerWithProperties (validState, n, prefix); });
    const auto chain = trailerChainWithWideBottom (validState);
    const auto text = heavy::textOfState (validState);
    const auto leftOpen = heavy::componentStateWithText (validState, textWithElementsLeftOpen (text, blockNesting, blockTextBytes));

    return {
        { "block-packed-attributes", packed },
        { "block-attributes", attributes (false) },
        { "block-attributes-one-repeated", oneRepeated },
        { "block-references", heavy::componentStateWithText (validState, textWithReferencesTo (text, blockTextBytes)) },
        { "block-left-open", leftOpen },
        { "block-left-open-and-trailer-chain", withTrailerOf (leftOpen, chain) },
        { "trailer-properties", properties },
        { "trailer-children", trailerFilledWith ([&] (int n) { return heavy::trailerWithChildren (validState, n); }) },
        { "trailer-chain-wide-bottom", chain },
        { "block-attributes-one-repeated-and-trailer-properties", withTrailerOf (oneRepeated, properties) },
    };
}
} // namespace brask::testing::bounds
