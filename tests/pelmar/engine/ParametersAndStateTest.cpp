/*
 * Tests the text formatters and parsers that show parameter values to the host, and the
 * processor's saved state. The state tests save a processor with getStateInformation and read the
 * XML inside the binary block. They also build or corrupt blocks by hand, load them with
 * setStateInformation, and check the parameters and the optional editor size. The helpers in the
 * anonymous namespace wrap the block/XML conversion and parameter access in plain units, so each
 * test compares strings or floats. The parameter-text test goes through the parameter objects, so
 * each parameter's range clamping and snapping take part.
 */
#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

TEST (PelmarValueText, FormatsAsShownToTheHost)
{
    // Every formatter gets 0 as its second argument. The expected strings fix the rounding: 2.5
    // shows as "2 dB" but 3.5 as "4 dB". Frequencies switch to kHz at 1000, with two decimals
    // below 10 kHz and one from 10 kHz on. 9999 rounds up to "10.00 kHz" while still using the
    // two-decimal form.
    struct Case { juce::String (*fn) (float, int); float value; const char* text; };
    const Case cases[] = {
        { pelmar::decibelsToText, -60.0f, "-60 dB" }, { pelmar::decibelsToText, 2.5f, "2 dB" },
        { pelmar::decibelsToText, 3.5f, "4 dB" },     { pelmar::decibelsToText, -0.4f, "0 dB" },
        { pelmar::millisecondsToText, 12.6f, "13 ms" }, { pelmar::millisecondsToText, 0.4f, "0 ms" },
        { pelmar::frequencyToText, 20.0f, "20 Hz" },  { pelmar::frequencyToText, 999.0f, "999 Hz" },
        { pelmar::frequencyToText, 1000.0f, "1.00 kHz" }, { pelmar::frequencyToText, 9999.0f, "10.00 kHz" },
        { pelmar::frequencyToText, 10000.0f, "10.0 kHz" }, { pelmar::frequencyToText, 15000.0f, "15.0 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.fn (c.value, 0), c.text) << c.value;
}

TEST (PelmarValueText, ParsesTypedText)
{
    // Unparsable text gives 0, a negative millisecond value loses its sign ("-3" gives 3), and a
    // "k" or "K" after a frequency multiplies it by 1000.
    struct Case { float (*fn) (const juce::String&); const char* text; float value; };
    const Case cases[] = {
        { pelmar::textToDecibels, "-6.5 dB", -6.5f }, { pelmar::textToDecibels, "abc", 0.0f },
        { pelmar::textToMilliseconds, "-3", 3.0f },   { pelmar::textToFrequency, "2k", 2000.0f },
        { pelmar::textToFrequency, "1.5 kHz", 1500.0f }, { pelmar::textToFrequency, "800 Hz", 800.0f },
        { pelmar::textToFrequency, "1K", 1000.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (c.fn (c.text), c.value) << c.text;
}

// A fresh save has the PELMAR_PARAMETERS root and no editor size, and the processor reports both
// sides as absent.
TEST (PelmarState, FreshBlockHasNoEditorSizeAndForeignBlocksAreIgnored)
{
    NewProjectAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PELMAR_PARAMETERS"));
    EXPECT_FALSE (xml->hasAttribute ("editorWidth"));
    EXPECT_FALSE (xml->hasAttribute ("editorHeight"));
    EXPECT_FALSE (p.getEditorSize().width.has_value());
    EXPECT_FALSE (p.getEditorSize().height.has_value());

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PARAMETERS"), foreign);
    // Normalised 0.5 makes range read 30, a non-default value that must survive loading the block
    // with the PARAMETERS root.
    p.parameters.getParameter ("range")->setValueNotifyingHost (0.5f);
    p.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("range")->load(), 30.0f);
}

namespace
{
// If the text does not parse, the block stays empty, which the loader must treat as a bad block.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;

    if (const auto xml = juce::parseXML (xmlText))
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    return block;
}

// What the processor saves.
std::unique_ptr<juce::XmlElement> savedXml (NewProjectAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::String stateText (NewProjectAudioProcessor& p)
{
    // The whole saved XML as text, so two states can be compared in full.
    return savedXml (p)->toString();
}

// The attributes of an element, as written in XML.
std::string rootAttributes (const juce::XmlElement& xml)
{
    juce::StringArray attributes;

    // Attributes are listed in stored order, so string comparisons also check that editorWidth
    // comes before editorHeight.
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        attributes.add (xml.getAttributeName (i) + "=\"" + xml.getAttributeValue (i) + "\"");

    return attributes.joinIntoString (" ").toStdString();
}

// The editor size as "width x height", "-" for an absent side.
std::string editorSizeText (NewProjectAudioProcessor& p)
{
    const auto size = p.getEditorSize();
    const auto side = [] (std::optional<int> v) { return v.has_value() ? std::to_string (*v) : std::string ("-"); };
    return side (size.width) + " x " + side (size.height);
}

// Converts a value in the parameter's own units to 0..1 through its range, so the stored value is
// whatever the range makes of it.
void setRaw (NewProjectAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float raw (NewProjectAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}
} // namespace

// Saves every parameter at a non-default value plus an editor size, reloads into a second
// processor, and compares.
TEST (PelmarState, RoundTripRestoresEveryParameterAndTheEditorSize)
{
    struct Value { const char* id; float value; };
    const Value values[] = {
        { "threshold", -23.0f }, { "range", 41.0f }, { "output", -4.5f }, { "highPass", 250.0f },
        { "lowPass", 9000.0f }, { "delay", 12.3f }, { "release", 2.0f }, { "source", 1.0f },
        { "ducking", 1.0f }, { "listen", 1.0f }, { "bypass", 1.0f }, { "particles", 0.0f },
    };

    NewProjectAudioProcessor saved;

    for (const auto& v : values)
        setRaw (saved, v.id, v.value);

    saved.setEditorSize (640, 960);

    juce::MemoryBlock block;
    saved.getStateInformation (block);

    // The size is saved as two integer attributes of the root, as it always was.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // Exactly these two attributes and nothing else on the root, so parameters are not stored as
    // root attributes.
    EXPECT_EQ (rootAttributes (*xml), "editorWidth=\"640\" editorHeight=\"960\"");

    NewProjectAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());

    for (const auto& v : values)
        EXPECT_NEAR (raw (restored, v.id), raw (saved, v.id), 1.0e-4f) << v.id;

    // Delay keeps 12.3, so it is not rounded to whole milliseconds on save or load.
    EXPECT_NEAR (raw (restored, "delay"), 12.3f, 1.0e-4f);
    EXPECT_EQ (editorSizeText (restored), "640 x 960");

    // A block without an editor size replaces the size too: it is absent again.
    NewProjectAudioProcessor fresh;
    juce::MemoryBlock freshBlock;
    fresh.getStateInformation (freshBlock);
    // Loading a fresh block into a processor that has a size resets both the size and threshold
    // (to -60).
    restored.setStateInformation (freshBlock.getData(), (int) freshBlock.getSize());
    EXPECT_EQ (editorSizeText (restored), "- x -");
    EXPECT_FLOAT_EQ (raw (restored, "threshold"), -60.0f);
    EXPECT_FALSE (savedXml (restored)->hasAttribute ("editorWidth"));
}

TEST (PelmarState, BadBlocksChangeNothing)
{
    const auto valid = blockFromXml ("<PELMAR_PARAMETERS><PARAM id=\"range\" value=\"10\"/></PELMAR_PARAMETERS>");
    const auto* validBytes = static_cast<const char*> (valid.getData());

    // Returns a copy of the valid block with one byte replaced, leaving the original intact for
    // the later check.
    auto withByte = [&] (size_t index, char value)
    {
        juce::MemoryBlock copy (valid);
        static_cast<char*> (copy.getData())[index] = value;
        return copy;
    };

    // A block written byte by byte: magic, little-endian length, text.
    auto handMade = [] (juce::uint32 magic, juce::int32 length, const char* text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int) magic);
        out.writeInt (length);
        out.write (text, std::strlen (text) + 1);
        return block;
    };

    const char* validText = "<PELMAR_PARAMETERS><PARAM id=\"range\" value=\"10\"/></PELMAR_PARAMETERS>";

    struct Case { const char* name; juce::MemoryBlock block; };
    // The cases are truncated blocks, changed header bytes, a zero or negative stated length, text
    // that is not XML, the wrong root tag, and random bytes.
    const Case cases[] = {
        { "empty", juce::MemoryBlock() },
        { "header only (8 bytes)", juce::MemoryBlock (validBytes, 8) },
        { "another magic", withByte (0, 'W') },
        { "last magic byte differs", withByte (3, '?') },
        { "zero length", handMade (0x21324356, 0, validText) },
        { "negative length", handMade (0x21324356, -5, validText) },
        { "text that does not parse", handMade (0x21324356, 12, "<<not xml>>") },
        { "the compressor's root tag", blockFromXml ("<PARAMETERS><PARAM id=\"range\" value=\"10\"/></PARAMETERS>") },
        { "random bytes", juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12) },
    };

    for (const auto& c : cases)
    {
        // Each case starts from non-default values (range 33, size 500 x 750), so a load that
        // reset anything to defaults would show.
        NewProjectAudioProcessor p;
        setRaw (p, "range", 33.0f);
        p.setEditorSize (500, 750);
        const auto before = stateText (p);

        p.setStateInformation (c.block.getData(), (int) c.block.getSize());

        // The full saved text must match, not just the two values checked after it.
        EXPECT_EQ (stateText (p), before) << c.name;
        EXPECT_FLOAT_EQ (raw (p, "range"), 33.0f) << c.name;
        EXPECT_EQ (editorSizeText (p), "500 x 750") << c.name;
    }

    // The valid block itself does restore.
    NewProjectAudioProcessor p;
    // The block the bad variants were made from does load, so each case above fails only because
    // of its change.
    p.setStateInformation (valid.getData(), (int) valid.getSize());
    EXPECT_FLOAT_EQ (raw (p, "range"), 10.0f);
}

TEST (PelmarState, PartialAndDifferentlyCasedBlocks)
{
    NewProjectAudioProcessor p;
    // Threshold -12 and particles 0 differ from their defaults (-60 and 1), so the reset of
    // parameters missing from the block is visible.
    setRaw (p, "threshold", -12.0f);
    setRaw (p, "particles", 0.0f);

    // The root tag compares ignoring case; parameters without a child take their defaults.
    const auto block = blockFromXml ("<pelmar_parameters editorWidth=\"700\" editorHeight=\"1050\">"
                                     "<PARAM id=\"lowPass\" value=\"4000\"/><PARAM id=\"unknown\" value=\"1\"/>"
                                     "</pelmar_parameters>");
    p.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (raw (p, "lowPass"), 4000.0f);
    EXPECT_FLOAT_EQ (raw (p, "threshold"), -60.0f);
    EXPECT_FLOAT_EQ (raw (p, "particles"), 1.0f);
    EXPECT_EQ (editorSizeText (p), "700 x 1050");
}

TEST (PelmarState, EditorSizeAttributesRestoreAsTheEditorReadsThemAndSaveAgainAsIntegers)
{
    // Each side on its own: a missing one stays absent (the editor then takes its default
    // for that side), text reads as the integer it starts with, or 0.
    struct Case { const char* attributes; const char* restored; const char* savedAgain; };
    // The sides are read independently and in either order. Non-numeric text gives 0, and "640.7"
    // and "960px" read as 640 and 960. Negative and zero values are kept. The lowest int,
    // -2147483648, restores and saves as -2147483647.
    const Case cases[] = {
        { "editorWidth=\"720\" editorHeight=\"1080\"", "720 x 1080", "editorWidth=\"720\" editorHeight=\"1080\"" },
        { "editorHeight=\"1080\" editorWidth=\"720\"", "720 x 1080", "editorWidth=\"720\" editorHeight=\"1080\"" },
        { "editorWidth=\"600\"", "600 x -", "editorWidth=\"600\"" },
        { "editorHeight=\"0\"", "- x 0", "editorHeight=\"0\"" },
        { "editorWidth=\"wide\" editorHeight=\"-900\"", "0 x -900", "editorWidth=\"0\" editorHeight=\"-900\"" },
        { "editorWidth=\"640.7\" editorHeight=\"960px\"", "640 x 960", "editorWidth=\"640\" editorHeight=\"960\"" },
        { "editorWidth=\"-2147483648\" editorHeight=\"1\"", "-2147483647 x 1",
          "editorWidth=\"-2147483647\" editorHeight=\"1\"" },
        { "", "- x -", "" },
    };

    for (const auto& c : cases)
    {
        NewProjectAudioProcessor p;
        // The starting 500 x 750 is replaced in every case, even by an empty attribute list, which
        // leaves both sides absent.
        p.setEditorSize (500, 750);
        const auto block = blockFromXml (juce::String ("<PELMAR_PARAMETERS ") + c.attributes + "/>");
        p.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (editorSizeText (p), c.restored) << c.attributes;
        EXPECT_EQ (rootAttributes (*savedXml (p)), c.savedAgain) << c.attributes;
    }
}

// Text typed for a parameter is parsed, then clamped and snapped by that parameter's range. "50
// kHz" on lowPass becomes 20000 and "300" becomes 1000. Range "25.4" becomes 25. Output "0.5"
// keeps 0.5 but shows "0 dB", because only the display rounds.
TEST (PelmarParameters, TypedTextIsClampedByTheParameter)
{
    NewProjectAudioProcessor p;

    struct Case { const char* id; const char* text; float value; const char* shown; };
    const Case cases[] = {
        { "lowPass", "12k", 12000.0f, "12.0 kHz" },   { "lowPass", "50 kHz", 20000.0f, "20.0 kHz" },
        { "lowPass", "300", 1000.0f, "1.00 kHz" },    { "highPass", "abc", 20.0f, "20 Hz" },
        { "highPass", "1.5k", 1000.0f, "1.00 kHz" },  { "delay", "-10", 10.0f, "10 ms" },
        { "delay", "99 ms", 20.0f, "20 ms" },         { "threshold", "12 dB", 0.0f, "0 dB" },
        { "threshold", "-80", -60.0f, "-60 dB" },     { "output", "0.5", 0.5f, "0 dB" },
        { "output", "1.5", 1.5f, "2 dB" },            { "output", "-30", -18.0f, "-18 dB" },
        { "range", "25.4", 25.0f, "25 dB" },
    };

    for (const auto& c : cases)
    {
        auto* parameter = p.parameters.getParameter (c.id);
        // getValueForText returns a normalised value, and convertFrom0to1 maps it back to plain
        // units for the comparison.
        const float normalised = parameter->getValueForText (c.text);
        EXPECT_NEAR (parameter->convertFrom0to1 (normalised), c.value, 1.0e-3f) << c.id << " " << c.text;
        // The shown text comes from the same normalised value, with room for 64 characters.
        EXPECT_EQ (parameter->getText (normalised, 64), c.shown) << c.id << " " << c.text;
    }
}
