// The state-block restore both plug-ins share, with damaged blocks that reach faults in
// JUCE's XML reader or make a restored state differ from the one saved after it, and the
// binary tree reader JUCE's VST3 client uses for its private data.

#include "BraskStateBlock.h"
#include "engine/TovelAudioProcessor.h"
#include "support/DamagedStates.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
juce::MemoryBlock blockWithText (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size() + 1));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

float raw (TovelAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

void restore (TovelAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST (StateBlock, DamagedTextThatJuceCannotReadSafelyChangesNothing)
{
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        // A lead byte promising more bytes than the text holds: JUCE's reader ran past the buffer.
        { "malformed UTF-8", header + "<PARAMETERS><PARAM id=\"gain\" value=\"\xff\xff\xff" },
        // Overlong forms of 'p' and '/', a surrogate, and a code point above U+10FFFF: an element
        // named with an overlong form lost a character at every save and restore.
        { "an overlong form in a name", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><PAR\xc1\xb0" "AM/></PARAMETERS>" },
        { "an overlong three-byte form", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><X a=\"\xe0\x80\xaf\"/></PARAMETERS>" },
        { "a surrogate", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><X a=\"\xed\xa0\x80\"/></PARAMETERS>" },
        { "above U+10FFFF", header + "<PARAMETERS><PARAM id=\"gain\" value=\"3.0\"/><X a=\"\xf4\x90\x80\x80\"/></PARAMETERS>" },
        // An instruction inside an element, then text: JUCE's reader looped for ever.
        { "instruction inside an element", header + "<PARAMETERS><?x?>text<PARAM id=\"gain\" value=\"3.0\"/></PARAMETERS>" },
        // Nested deeper than a thread's stack holds the reader's recursion: it crashed.
        { "nested 100000 deep", header + "<PARAMETERS>" + [] {
              std::string s;
              for (int i = 0; i < 100000; ++i)
                  s += "<PARAM>";
              return s;
          }() },
        // A DTD's entities expand into elements the text does not show.
        { "a DTD", "<!DOCTYPE PARAMETERS [<!ENTITY e \"&#60;PARAM id='gain' value='3.0'/>\">]><PARAMETERS>&e;</PARAMETERS>" },
    };

    for (const auto& c : cases)
    {
        TovelAudioProcessor p;
        p.parameters.getParameter ("gain")->setValueNotifyingHost (0.9f);
        const auto before = raw (p, "gain");

        restore (p, blockWithText (c.text));
        EXPECT_EQ (raw (p, "gain"), before) << c.name;
    }
}

TEST (StateBlock, RepeatedAttributeKeepsTheValueInUseThroughSaveAndRestore)
{
    TovelAudioProcessor p;
    restore (p, blockWithText (header + "<PARAMETERS><PARAM id=\"emphasis\" value=\"20.0\" value=\"70.0\"/></PARAMETERS>"));
    ASSERT_EQ (raw (p, "emphasis"), 20.0f);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    TovelAudioProcessor q;
    restore (q, saved);
    EXPECT_EQ (raw (q, "emphasis"), 20.0f);
}

TEST (StateBlock, NotANumberValueGivesTheDefault)
{
    TovelAudioProcessor p;
    p.parameters.getParameter ("mix")->setValueNotifyingHost (0.3f);
    restore (p, blockWithText (header + "<PARAMETERS><PARAM id=\"mix\" value=\"nan\"/></PARAMETERS>"));
    EXPECT_EQ (raw (p, "mix"), 100.0f);
}

// Blocks cut off inside a character reference, at the end of their text or before a zero
// byte, and with an instruction after a zero byte. JUCE's reader stepped over the end of a
// cut-off "&#x" reference: past the end of its text (a read outside the block), or over a
// zero byte to the complete text after it, which it then restored.
TEST (StateBlock, ReferencesCutOffAtTheEndOfTheTextLeaveTheParametersAsTheyWere)
{
    TovelAudioProcessor p;
    juce::MemoryBlock valid, before, after;
    p.getStateInformation (valid); // defaults

    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);

    p.getStateInformation (before);
    ASSERT_NE (before, valid);

    for (const auto& c : brask::testing::damagedBlocks (valid))
    {
        restore (p, before);
        p.setStateInformation (c.bytes.data(), static_cast<int> (c.bytes.size()));
        p.getStateInformation (after);
        EXPECT_EQ (after, c.expected == brask::testing::AfterRestore::unchanged ? before : valid) << c.name;
    }

    // Under the tag bound a text still restores.
    const auto* text = static_cast<const char*> (valid.getData()) + 8;
    auto padded = std::string (text, std::strlen (text));
    const auto tags = static_cast<int> (std::count (padded.begin(), padded.end(), '<'));
    std::string extra;
    for (int i = tags; i < brask::maxStateBlockTags; ++i)
        extra += "<x/>";
    padded.insert (padded.rfind ("</"), extra);
    restore (p, before);
    restore (p, blockWithText (padded));

    for (auto* parameter : p.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);

    // So does one holding characters of two, three and four bytes.
    auto accented = std::string (text, std::strlen (text));
    accented.insert (accented.rfind ("</"), "<x a=\"\xc3\xa9 \xe2\x82\xac \xef\xbf\xbd \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\"/>");
    restore (p, before);
    restore (p, blockWithText (accented));

    for (auto* parameter : p.getParameters())
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
}

// The binary tree reader behind the private data JUCE's VST3 client keeps after the plug-in's
// state: counts and sizes that the rest of the data cannot hold. JUCE's reader went round
// once per count after the data had ended (for a count of 2^31 - 1, for minutes, or until
// memory ran out) and reserved the full size.
TEST (StateBlock, BinaryTreeCountsTheDataCannotHoldEndTheRead)
{
    const std::string huge = "\x04\xff\xff\xff\x7f"; // 2^31 - 1 as a compressed int
    const std::string type = std::string ("T") + '\0';

    struct Case
    {
        const char* name;
        std::string bytes;
        int properties, children;
    };
    const Case cases[] = {
        { "property count", type + huge + "a" + '\0', 0, 0 },
        { "child count", type + "\x01\x01" + "a" + '\0' + "\x01\x01\x02" + huge + "U" + '\0', 1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto tree = juce::ValueTree::readFromData (c.bytes.data(), c.bytes.size());
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5)) << c.name;
        ASSERT_TRUE (tree.hasType ("T")) << c.name;
        EXPECT_EQ (tree.getNumProperties(), c.properties) << c.name;
        EXPECT_EQ (tree.getNumChildren(), c.children) << c.name;
    }

    // A property holding an array of 2^31 - 1 elements reads as an empty array, one holding
    // 2^31 - 1 bytes as the bytes that are there.
    const auto array = type + "\x01\x01" + "a" + '\0' + "\x01\x07\x07" + huge + "\x00\x00";
    const auto arrayTree = juce::ValueTree::readFromData (array.data(), array.size());
    ASSERT_TRUE (arrayTree.getProperty ("a").isArray());
    EXPECT_EQ (arrayTree.getProperty ("a").getArray()->size(), 0);

    const auto binary = type + "\x01\x01" + "a" + '\0' + huge + "\x08" + "xyz";
    const auto binaryTree = juce::ValueTree::readFromData (binary.data(), binary.size());
    const auto* bytes = binaryTree.getProperty ("a").getBinaryData();
    ASSERT_NE (bytes, nullptr);
    EXPECT_EQ (bytes->toString(), "xyz");
}
