/*
 * Tests for the parameter set and saved state: the 103 knob choices, how typed texts pick a
 * choice, host order, names and defaults, the binary state block and its rejection of damaged or
 * foreign blocks, and the accepted bus layouts. The helpers below read a parameter's raw value,
 * set it on the normalised scale through the host path, and save the state into a new block. Each
 * test builds its own TovelAudioProcessor, so no state carries over between cases.
 */
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include <gtest/gtest.h>

namespace
{
// For a choice parameter the raw value is the choice index, so the text "45" reads as 46.
float raw (TovelAudioProcessor& p, const char* id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// Goes through setValueNotifyingHost, so the value is on the 0 to 1 scale: 0.0 selects the first
// choice, index 0.
void setNormalised (TovelAudioProcessor& p, const char* id, float normalised)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (normalised);
}

juce::MemoryBlock save (TovelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST (TovelParameters, KnobChoicesRunFromMinThroughHundredToMax)
{
    const auto choices = tovel::createKnobChoices();
    // 103 entries: "Min", the 101 steps 0 to 100, and "Max".
    ASSERT_EQ (choices.size(), 103);
    EXPECT_EQ (choices[0], "Min");
    EXPECT_EQ (choices[1], "0");
    EXPECT_EQ (choices[46], "45");
    EXPECT_EQ (choices[101], "100");
    EXPECT_EQ (choices[102], "Max");
}

TEST (TovelParameters, TypedKnobTextsSelectTheNearestStep)
{
    // Index 0 is "Min", index k the step k - 1, index 102 "Max". Before each text the
    // parameter stands at index 31 ("30"), where a text that selects nothing leaves it.
    struct Case { const char* text; int index; };
    // Numbers round to the nearest step, with .5 going up ("44.5" gives 46). Values above 100 stay
    // at "100". Values below 0 go to "0", never to "Min". Texts with an exponent, extra characters
    // or no digits select nothing.
    const Case cases[] = {
        { "Min", 0 }, { "0", 1 }, { "45", 46 }, { "100", 101 }, { "Max", 102 },
        { "50.0", 51 }, { " 45", 46 }, { "45 ", 46 }, { "+7", 8 }, { "44.4", 45 }, { "44.5", 46 }, { ".5", 2 },
        { "101", 101 }, { "1e3", 31 }, { "-3", 1 }, { "-0.4", 1 },
        { "max", 102 }, { "MAX", 102 }, { "min", 0 }, { " mIn ", 0 },
        { "", 31 }, { "abc", 31 }, { "45 dB", 31 }, { "4.5.1", 31 }, { "-", 31 }, { ".", 31 }, { "nan", 31 }, { "inf", 31 },
    };

    for (const char* id : { "gain", "peak_reduct" })
    {
        TovelAudioProcessor p;
        auto* param = dynamic_cast<juce::AudioParameterChoice*> (p.parameters.getParameter (id));
        ASSERT_NE (param, nullptr);

        for (const auto& c : cases)
        {
            // Index 31 is reset before every case, so a text that selects nothing shows up as an
            // unchanged index.
            param->setValueNotifyingHost (param->convertTo0to1 (31.0f));
            // Through the base class, as a host's generic editor calls it.
            auto& hostSide = static_cast<juce::AudioProcessorParameter&> (*param);
            // getValueForText returns a normalised value, and setting it selects the matching
            // choice.
            param->setValueNotifyingHost (hostSide.getValueForText (c.text));
            EXPECT_EQ (param->getIndex(), c.index) << id << ": \"" << c.text << "\"";
            EXPECT_EQ (raw (p, id), static_cast<float> (c.index)) << id << ": \"" << c.text << "\"";
        }
    }
}

TEST (TovelParameters, HostOrderNamesAndDefaults)
{
    TovelAudioProcessor p;
    const auto& params = p.getParameters();
    // The host sees exactly eight parameters, in the order of the table below.
    ASSERT_EQ (params.size(), 8);

    struct Expected { const char* id; const char* name; float rawDefault; };
    const Expected table[] = {
        { "peak_reduct", "Peak Reduct", 46.0f }, { "gain", "Gain", 36.0f },
        { "comp_limit", "Comp/Limit", 0.0f },    { "emphasis", "Emphasis", 0.0f },
        { "meter", "Meter", 1.0f },              { "mix", "Mix", 100.0f },
        { "power", "Power", 1.0f },              { "master_bypass", "Master Bypass", 0.0f },
    };

    for (int i = 0; i < 8; ++i)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), table[i].id) << i;
        EXPECT_EQ (param->getName (100), table[i].name) << i;
        // Choice defaults are indices: peak_reduct 46 is "45" and gain 36 is "35".
        EXPECT_FLOAT_EQ (raw (p, table[i].id), table[i].rawDefault) << table[i].id;
    }
}

TEST (TovelState, DefaultBlockHasMagicLengthAndChoiceIndices)
{
    TovelAudioProcessor p;
    const auto block = save (p);
    // JUCE's binary XML format holds a four-byte magic, a four-byte length, then the XML text with
    // a closing zero, so a real block is longer than nine bytes.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));

    const auto tree = juce::ValueTree::fromXml (*xml);
    // The saved value is the choice index, not the number shown.
    EXPECT_EQ ((int) tree.getChildWithProperty ("id", "peak_reduct").getProperty ("value"), 46);
    EXPECT_EQ ((int) tree.getChildWithProperty ("id", "meter").getProperty ("value"), 1);
}

TEST (TovelState, RoundTripRestoresEveryParameter)
{
    TovelAudioProcessor source;
    for (auto* param : source.getParameters())
        param->setValueNotifyingHost (param->getDefaultValue() > 0.5f ? 0.0f : 1.0f);

    const auto block = save (source);

    TovelAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < source.getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (target.getParameters()[i]->getValue(), source.getParameters()[i]->getValue()) << i;
}

TEST (TovelState, BadBlocksChangeNothing)
{
    TovelAudioProcessor reference;
    // The good block stores gain at index 0. If any damaged block were partly applied, gain would
    // move off its default of 36.
    setNormalised (reference, "gain", 0.0f);
    const auto good = save (reference);

    auto withByte = [&] (size_t index, char value)
    {
        juce::MemoryBlock copy (good);
        // Changes one byte of a copy, so good stays intact for the other cases.
        static_cast<char*> (copy.getData())[index] = value;
        return copy;
    };

    juce::MemoryBlock foreignRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PELMAR_PARAMETERS"), foreignRoot);

    juce::MemoryBlock unparsable;
    {
        const juce::String text ("<PARAMETERS <<<");
        juce::MemoryOutputStream out (unparsable, false);
        // The magic and a length that matches the text are both valid, so only the XML parse can
        // fail.
        out.writeInt (0x21324356);
        out.writeInt (text.length());
        out << text;
        out.writeByte (0);
    }

    struct Case { const char* name; juce::MemoryBlock block; };
    // Byte 7 is the high byte of the little-endian length, so 0x80 makes the length negative.
    // Eight bytes is a header with no text.
    const Case cases[] = {
        { "exactly eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "first magic byte", withByte (0, 'X') },
        { "last magic byte", withByte (3, '?') },
        { "negative length", withByte (7, (char) 0x80) },
        { "foreign root", foreignRoot },
        { "unparsable text", unparsable },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& c : cases)
    {
        TovelAudioProcessor p;
        p.setStateInformation (c.block.getData(), (int) c.block.getSize());
        // Every case must leave gain at its default of 36.
        EXPECT_FLOAT_EQ (raw (p, "gain"), 36.0f) << c.name;
    }
}

TEST (TovelState, RootTagIgnoresCaseAndMissingChildrenTakeDefaults)
{
    // A lower-case root tag is still accepted.
    juce::XmlElement root ("parameters");
    auto* child = root.createNewChildElement ("PARAM");
    child->setAttribute ("id", "gain");
    child->setAttribute ("value", 80.0);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);

    TovelAudioProcessor p;
    // Mix is moved to 0 first. The restored block has no mix child, so mix returns to its default
    // of 100 instead of keeping the current value.
    setNormalised (p, "mix", 0.0f);
    p.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_FLOAT_EQ (raw (p, "gain"), 80.0f);
    EXPECT_FLOAT_EQ (raw (p, "mix"), 100.0f);
    EXPECT_FLOAT_EQ (raw (p, "peak_reduct"), 46.0f);
}

TEST (TovelProcessor, LayoutsAcceptedAndRejected)
{
    TovelAudioProcessor p;
    using Set = juce::AudioChannelSet;

    // Input bus 0 is the main bus, input bus 1 is the sidechain, and there is one output bus.
    auto layout = [] (Set in, Set out, Set sidechain)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sidechain);
        l.outputBuses.add (out);
        return l;
    };

    // Main input and output must have the same layout. The sidechain may be disabled, mono or
    // stereo, and a three-channel sidechain is rejected.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono(), Set::disabled())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo(), Set::disabled())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo(), Set::createLCR())));
}
