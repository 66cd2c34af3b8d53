#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

TEST (PelmarValueText, FormatsAsShownToTheHost)
{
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

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PARAMETERS"), foreign);
    p.parameters.getParameter ("range")->setValueNotifyingHost (0.5f);
    p.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue ("range")->load(), 30.0f);
}
