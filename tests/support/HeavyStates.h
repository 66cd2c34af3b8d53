#pragma once

// Saved states made large, deep or wide, from a valid one: the shapes that once made a restore
// recurse without bound, allocate what a number in the data asked for, or take time growing
// faster than the state. A block shape changes the plug-in's block and keeps JUCE's trailer as
// it was; a trailer shape keeps the block and changes the private data in the trailer (a
// binary ValueTree: its type, a property count, the properties, a child count, the children).
// Each shape takes a count, so that the tests can name the sizes they check and the
// benchmarks can fill a state to a given size.

#include "StateBytes.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace brask::testing::heavy
{
using namespace damaged_detail;

// JUCE's compressed int: a byte holding the number of bytes that follow (with the sign in its
// top bit), then the magnitude, least significant byte first.
inline std::string compressedInt (std::int64_t value)
{
    auto magnitude = static_cast<std::uint32_t> (value < 0 ? -value : value);
    std::string bytes;

    while (magnitude > 0)
    {
        bytes += static_cast<char> (magnitude & 0xff);
        magnitude >>= 8;
    }

    return static_cast<char> (bytes.size() | (value < 0 ? 0x80u : 0u)) + bytes;
}

inline std::string nameBytes (const std::string& name) { return name + '\0'; }

// A var as JUCE writes it: its size (the marker and what follows), the marker, the payload.
inline std::string varBytes (char marker, const std::string& payload)
{
    return compressedInt (static_cast<std::int64_t> (payload.size()) + 1) + marker + payload;
}

inline std::string stringVar (const std::string& text) { return varBytes (5, text + '\0'); }

// A binary var that declares `declaredSize` bytes and holds `payload`.
inline std::string binaryVar (std::int64_t declaredSize, const std::string& payload)
{
    return compressedInt (declaredSize + 1) + '\x08' + payload;
}

// Arrays nested `depth` deep, each holding the next, the innermost empty. Built from the inside
// out as a list of headers, so that a million levels cost no more than a million headers.
inline std::string nestedArrays (int depth)
{
    std::vector<std::string> headers;
    const auto innermost = varBytes (7, compressedInt (0));
    auto innerSize = static_cast<std::int64_t> (innermost.size()); // the element the next array holds

    for (int level = 1; level < depth; ++level)
    {
        const auto count = compressedInt (1);
        const auto payloadSize = static_cast<std::int64_t> (count.size()) + innerSize;
        auto header = compressedInt (payloadSize + 1) + '\x07' + count;
        innerSize += static_cast<std::int64_t> (header.size());
        headers.push_back (std::move (header));
    }

    std::string bytes;
    bytes.reserve (static_cast<size_t> (innerSize));

    for (auto it = headers.rbegin(); it != headers.rend(); ++it)
        bytes += *it;

    return bytes + innermost;
}

// The parts of JUCE's private data: its type, its properties and its children, so that a
// shape can add to each.
struct PrivateTree
{
    std::string type;       // with its zero byte
    int numProperties = 0;
    std::string properties; // as written, name and value each
    int numChildren = 0;
    std::string children;

    std::string bytes() const
    {
        return type + compressedInt (numProperties) + properties + compressedInt (numChildren) + children;
    }
};

// JUCE's private data taken apart; it has properties and no children.
inline PrivateTree privateTreeOf (const std::string& privateData)
{
    const auto typeEnd = privateData.find ('\0');
    require (typeEnd != std::string::npos && typeEnd + 2 < privateData.size() && privateData.back() == '\0',
             "private data without a property count or with children");
    const auto countBytes = static_cast<size_t> (privateData[typeEnd + 1] & 0x7f);
    std::uint32_t count = 0;

    for (size_t i = countBytes; i > 0; --i)
        count = (count << 8) | static_cast<unsigned char> (privateData[typeEnd + 1 + i]);

    const auto propertiesStart = typeEnd + 2 + countBytes;
    return { privateData.substr (0, typeEnd + 1), static_cast<int> (count),
             privateData.substr (propertiesStart, privateData.size() - 1 - propertiesStart), 0, {} };
}

// A component state with the valid state's block and `tree` as its private data.
inline std::string withPrivateTree (const std::string& validState, const PrivateTree& tree)
{
    const auto data = tree.bytes();
    return split (validState).block + trailer (data, data.size());
}

inline PrivateTree validPrivateTree (const std::string& validState)
{
    return privateTreeOf (split (validState).privateData);
}

// Trailer shapes. The private data keeps its own properties (the host's bypass among them).

// Children nested `depth` deep below the private data's root, the deepest holding `width`
// children side by side (freeing such a tree tells every level all the tree below it of the
// change, so the leaves cost once for each level above them).
inline std::string trailerWithNestedChildren (const std::string& validState, int depth, int width = 0)
{
    auto tree = validPrivateTree (validState);
    const std::string level = nameBytes ("T") + compressedInt (0) + compressedInt (1);
    const auto leaf = nameBytes ("L") + compressedInt (0) + compressedInt (0);
    std::string chain;
    chain.reserve (level.size() * static_cast<size_t> (depth) + leaf.size() * static_cast<size_t> (width));

    for (int i = 1; i < depth; ++i)
        chain += level;

    chain += nameBytes ("T") + compressedInt (0) + compressedInt (width);

    for (int i = 0; i < width; ++i)
        chain += leaf;

    tree.numChildren = 1;
    tree.children = chain;
    return withPrivateTree (validState, tree);
}

// A property holding arrays nested `depth` deep.
inline std::string trailerWithNestedArrays (const std::string& validState, int depth)
{
    auto tree = validPrivateTree (validState);
    tree.numProperties += 1;
    tree.properties += nameBytes ("a") + nestedArrays (depth);
    return withPrivateTree (validState, tree);
}

// `count` names of their own, each `prefix` and a number, in descending order: each new name
// sorts before all those before it (the costliest order for JUCE's string pool, a sorted array
// that every new name is inserted into). A prefix of its own gives names never seen before.
inline std::vector<std::string> distinctNames (int count, const std::string& prefix)
{
    const auto digits = std::to_string (std::max (count - 1, 0)).size();
    std::vector<std::string> names;
    names.reserve (static_cast<size_t> (std::max (count, 0)));

    for (int i = count; --i >= 0;)
    {
        const auto number = std::to_string (i);
        names.push_back (prefix + std::string (digits - number.size(), '0') + number);
    }

    return names;
}

// `count` names of three characters, the shortest that many runs of a thousand names each can
// take afresh, counting down from name number `first`: each sorts before all those before it,
// and those of a later `first` lower than the count before it sort before all the earlier ones.
// The characters are 64 of those JUCE's reader takes in a name, in their byte order.
inline constexpr int shortNameCount = 64 * 64 * 64;

inline std::vector<std::string> shortNames (int count, int first)
{
    static const std::string alphabet = ".0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    require (count >= 0 && first < shortNameCount && first - count + 1 >= 0, "no such short names");
    std::vector<std::string> names;
    names.reserve (static_cast<size_t> (count));

    for (int number = first; number > first - count; --number)
        names.push_back ({ alphabet[static_cast<size_t> (number / 4096)], alphabet[static_cast<size_t> (number / 64 % 64)],
                           alphabet[static_cast<size_t> (number % 64)] });

    return names;
}

// `count` more properties, each with a name of its own (distinctNames) and a small int.
inline std::string trailerWithProperties (const std::string& validState, int count, const std::string& prefix = "p")
{
    auto tree = validPrivateTree (validState);
    tree.numProperties += count;

    for (const auto& name : distinctNames (count, prefix))
        tree.properties += nameBytes (name) + varBytes (1, littleEndian32 (static_cast<std::uint32_t> (name.size())));

    return withPrivateTree (validState, tree);
}

// Text that is not UTF-8 in its shortest form, one of each kind, named in dashed words.
struct MalformedText
{
    std::string name, bytes;
};

inline std::vector<MalformedText> malformedUtf8()
{
    return {
        { "lone-lead-byte", "\xf9" },           // announces four more bytes, and there are none
        { "lead-byte-at-the-end", "ab\xcc" },
        { "cut-sequence", "\xe2\x82x" },         // three bytes announced, two there
        { "overlong-form", "\xc0\xaf" },         // '/' in two bytes
        { "surrogate", "\xed\xa0\x80" },
    };
}

// Numeric character references, each with whether it names a Unicode scalar value: the
// edges of the values that do not (0, the surrogates, past U+10FFFF, what JUCE's reader takes
// at most), and forms it reads but never writes.
struct NumericReference
{
    std::string text;
    bool namesACharacter;
};

inline std::vector<NumericReference> numericReferences()
{
    return {
        { "&#x0;", false },      { "&#xD800;", false },   { "&#xDFFF;", false },  { "&#x110000;", false },
        { "&#x400000;", false }, { "&#xFFFFFFFF;", false }, { "&#1114112;", false }, { "&#x;", false },
        { "&#1a;", false },      { "&#x000000041;", false }, { "&#0000000000065;", false },
        { "&#xD7FF;", true },    { "&#xE000;", true },    { "&#x10FFFF;", true }, { "&#1114111;", true },
        { "&#X41;", true },      { "&#000000000065;", true }, { "&#10;", true },
    };
}

// The private data's "Bypass" given as a string of `bytes` (a zero byte ends it) in place of
// its bool.
inline std::string trailerWithBypassString (const std::string& validState, const std::string& bytes)
{
    auto tree = validPrivateTree (validState);
    const auto bypass = nameBytes ("Bypass");
    const auto boolSize = compressedInt (1).size() + 1; // its size, then the marker of true or false
    const auto at = tree.properties.find (bypass);
    require (at != std::string::npos && tree.properties.compare (at + bypass.size(), boolSize - 1, compressedInt (1)) == 0,
             "private data without the bypass as a bool");
    tree.properties.replace (at + bypass.size(), boolSize, stringVar (bytes));
    return withPrivateTree (validState, tree);
}

// `count` children side by side, each without properties or children.
inline std::string trailerWithChildren (const std::string& validState, int count)
{
    auto tree = validPrivateTree (validState);
    tree.numChildren = count;
    const auto child = nameBytes ("C") + compressedInt (0) + compressedInt (0);
    tree.children.reserve (child.size() * static_cast<size_t> (count));

    for (int i = 0; i < count; ++i)
        tree.children += child;

    return withPrivateTree (validState, tree);
}

// A string property of `length` characters.
inline std::string trailerWithString (const std::string& validState, size_t length)
{
    auto tree = validPrivateTree (validState);
    tree.numProperties += 1;
    tree.properties += nameBytes ("s") + stringVar (std::string (length, 'x'));
    return withPrivateTree (validState, tree);
}

// A binary property that declares `declaredSize` bytes and holds three.
inline std::string trailerWithBinary (const std::string& validState, std::int64_t declaredSize)
{
    auto tree = validPrivateTree (validState);
    tree.numProperties += 1;
    tree.properties += nameBytes ("b") + binaryVar (declaredSize, "xyz");
    return withPrivateTree (validState, tree);
}

// The host's bypass on in the private data, which a string property pads to exactly
// `privateDataBytes` (at least a few dozen more than JUCE writes).
inline std::string trailerWithBypassOnOfSize (const std::string& validState, size_t privateDataBytes)
{
    auto tree = validPrivateTree (validState);
    const std::string bypass = nameBytes ("Bypass") + compressedInt (1);
    const auto at = tree.properties.find (bypass);
    require (at != std::string::npos && at + bypass.size() < tree.properties.size()
                 && (tree.properties[at + bypass.size()] == '\x02' || tree.properties[at + bypass.size()] == '\x03'),
             "private data without the bypass as a bool");
    tree.properties[at + bypass.size()] = '\x02';
    tree.numProperties += 1;

    const auto withPadding = [&tree] (size_t length) {
        auto padded = tree;
        padded.properties += nameBytes ("s") + stringVar (std::string (length, 'x'));
        return padded.bytes();
    };

    auto length = privateDataBytes - std::min (privateDataBytes, withPadding (0).size());

    while (length > 0 && withPadding (length).size() > privateDataBytes)
        --length;

    const auto data = withPadding (length);
    require (data.size() == privateDataBytes, "private data cannot be padded to that size");
    return split (validState).block + trailer (data, data.size());
}

// Block shapes: the valid block's text with something added to its root element, the
// trailer kept. `text` is the text of the block alone (textOf).

// The text with `extra` added right after the root element's name.
inline std::string withRootAttributes (const std::string& text, const std::string& extra)
{
    const auto root = text.find ('<', text.find ("?>") + 2);
    const auto nameEnd = text.find_first_of (" />", root + 1);
    return text.substr (0, nameEnd) + extra + text.substr (nameEnd);
}

// The text with `content` added inside the root element, before its closing tag.
inline std::string withRootContent (const std::string& text, const std::string& content)
{
    const auto close = text.rfind ("</");
    return text.substr (0, close) + content + text.substr (close);
}

inline std::string componentStateWithText (const std::string& validState, const std::string& text)
{
    const auto parts = split (validState);
    return blockAround (text, true) + trailer (parts.privateData, parts.privateData.size());
}

inline std::string textOfState (const std::string& validState) { return textOf (split (validState).block); }

// The text with `extra` added after the value of the first parameter's attribute `name`.
inline std::string withFirstParameterAttribute (const std::string& text, const std::string& name, const std::string& extra)
{
    const auto attribute = text.find (" " + name + "=\"", text.find ("<PARAM "));
    require (attribute != std::string::npos, "no parameter with that attribute");
    const auto end = text.find ('"', attribute + name.size() + 3);
    return text.substr (0, end) + extra + text.substr (end);
}

// The text with a copy of the first parameter's element added inside the root, after the
// others, its id followed by `idSuffix` and its value `value`.
inline std::string withFirstParameterCopied (const std::string& text, const std::string& idSuffix, const std::string& value)
{
    const auto start = text.find ("<PARAM ");
    const auto end = text.find ("/>", start);
    require (start != std::string::npos && end != std::string::npos, "no parameter element");
    auto element = withFirstParameterAttribute (text.substr (start, end + 2 - start), "id", idSuffix);
    const auto valueStart = element.find (" value=\"") + 8;
    element = element.substr (0, valueStart) + value + element.substr (element.find ('"', valueStart));
    return withRootContent (text, element);
}

// An attribute "base64:b" that declares `declaredSize` bytes and holds four characters.
inline std::string blockWithBase64Attribute (const std::string& validState, std::int64_t declaredSize)
{
    return componentStateWithText (validState, withRootAttributes (textOfState (validState),
                                                                   " base64:b=\"" + std::to_string (declaredSize) + ".AAAA\""));
}

// `count` attributes on the root, each with a name of its own (distinctNames), and when
// `repeatOne`, the first of them once more at the end.
inline std::string blockWithAttributes (const std::string& validState, int count, const std::string& prefix = "a",
                                        bool repeatOne = false)
{
    const auto names = distinctNames (count, prefix);
    std::string extra;

    for (const auto& name : names)
        extra += " " + name + "=\"\"";

    if (repeatOne && ! names.empty())
        extra += " " + names.front() + "=\"\"";

    return componentStateWithText (validState, withRootAttributes (textOfState (validState), extra));
}

// `count` attributes on the root with short names of their own (shortNames, from `first`),
// each empty and right after the one before it ("abc=\"\"abd=\"\""), as JUCE's reader takes them:
// the most attributes a text of some length can hold.
inline std::string blockWithPackedAttributes (const std::string& validState, int count, int first)
{
    std::string extra = " ";

    for (const auto& name : shortNames (count, first))
        extra += name + "=\"\"";

    return componentStateWithText (validState, withRootAttributes (textOfState (validState), extra));
}

// An attribute of `length` characters on the root.
inline std::string blockWithAttributeValue (const std::string& validState, size_t length)
{
    return componentStateWithText (validState, withRootAttributes (textOfState (validState),
                                                                   " v=\"" + std::string (length, 'x') + "\""));
}

// `length` characters of text inside the root.
inline std::string blockWithCharacters (const std::string& validState, size_t length)
{
    return componentStateWithText (validState, withRootContent (textOfState (validState), std::string (length, 'x')));
}

// The valid text without its declaration, padded with empty elements to exactly `tags` '<'.
inline std::string textWithoutDeclarationPaddedTo (const std::string& validText, int tags)
{
    auto text = validText.substr (validText.find ('<', validText.find ("?>") + 2));
    std::string padding;

    for (auto n = static_cast<int> (std::count (text.begin(), text.end(), '<')); n < tags; ++n)
        padding += "<x/>";

    return withRootContent (text, padding);
}
} // namespace brask::testing::heavy
