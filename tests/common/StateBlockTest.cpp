// The state-block restore both plug-ins share, with damaged blocks that reach faults in
// JUCE's XML reader or make a restored state differ from the one saved after it.

#include "engine/TovelAudioProcessor.h"

#include <gtest/gtest.h>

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
        // An instruction inside an element, then text: JUCE's reader looped for ever.
        { "instruction inside an element", header + "<PARAMETERS><?x?>text<PARAM id=\"gain\" value=\"3.0\"/></PARAMETERS>" },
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
