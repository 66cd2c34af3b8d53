// A sample that is not finite, as a faulty host or source can send, reads as silence:
// from its block on, the output is that of the same input with 0 in its place. A
// parameter value that is not finite reads as the last finite one.

#include "EngineTestSignals.h"

#include "ProcessorTestHelpers.h"
#include "engine/TovelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace tovel::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<TovelAudioProcessor> makeProcessor (int mainChannels, int sidechainChannels, int maximumBlock = blockSize)
{
    auto p = std::make_unique<TovelAudioProcessor>();
    const auto set = [] (int n) {
        return n == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (n);
    };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set (mainChannels));
    layout.inputBuses.add (set (sidechainChannels));
    layout.outputBuses.add (set (mainChannels));
    EXPECT_TRUE (p->setBusesLayout (layout));

    // Heavy reduction, Comp mode (where the noise generator runs), some dry signal.
    setRaw (*p, "peak_reduct", 81.0f);
    setRaw (*p, "emphasis", 40.0f);
    setRaw (*p, "mix", 80.0f);
    p->prepareToPlay (rate, maximumBlock);
    return p;
}

// Block `index` of the programme: noise bursts on every channel.
void fillBlock (juce::AudioBuffer<float>& buffer, int index)
{
    juce::Random random (1000 + index);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.6f * (2.0f * random.nextFloat() - 1.0f));
}

// Sustained tones from sample `position` on, a different one on every channel, so that a
// bad sample on one channel shows on that channel.
void fillTone (juce::AudioBuffer<float>& buffer, int position)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (0.5f + 0.1f * static_cast<float> (c))
                                        * std::sin (0.07f * static_cast<float> (c + 1) * static_cast<float> (position + i)));
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    float largest = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}
} // namespace

TEST (TovelNonFinite, ABadSampleSoundsAsSilenceFromItsBlockOn)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { nan, inf, -inf };

    struct Layout { const char* name; int main; int sidechain; int badChannel; };
    const Layout layouts[] = {
        { "mono", 1, 0, 0 },
        { "stereo, left", 2, 0, 0 },
        { "stereo, right", 2, 0, 1 },
        { "stereo with sidechain, in the sidechain only", 2, 2, 3 },
    };

    // Comp and Limit compressing a sustained tone by several decibels; raw values are the
    // choice index, one above the peak reduction.
    struct Setting { const char* name; float peakReductIndex; float limit; };
    const Setting settings[] = { { "Comp 40", 41.0f, 0.0f }, { "Comp 80", 81.0f, 0.0f },
                                 { "Limit 40", 41.0f, 1.0f }, { "Limit 80", 81.0f, 1.0f } };

    // 0.2 s of tone brings the cell into reduction; the bad sample comes next, and the
    // renders are compared over the following 0.2 s (and at least two blocks).
    for (const int block : { 64, 512, 4096 })
    for (const auto& layout : layouts)
    for (const auto& setting : settings)
    for (const float value : values)
    for (const int position : { 0, block - 1 })
    {
        std::ostringstream name;
        name << block << "-sample blocks, " << layout.name << ", " << setting.name << ", " << value << " at sample " << position;

        auto p = makeProcessor (layout.main, layout.sidechain, block);
        auto reference = makeProcessor (layout.main, layout.sidechain, block);

        for (auto* processor : { p.get(), reference.get() })
        {
            setRaw (*processor, "peak_reduct", setting.peakReductIndex);
            setRaw (*processor, "comp_limit", setting.limit);
        }

        const int channels = layout.main + layout.sidechain;
        juce::AudioBuffer<float> a (channels, block), b (channels, block);
        juce::MidiBuffer midi;
        const int badBlock = static_cast<int> (0.2 * rate) / block;
        const int lastBlock = badBlock + std::max (2, static_cast<int> (0.2 * rate) / block);

        for (int index = 0; index <= lastBlock; ++index)
        {
            fillTone (a, index * block);
            b.makeCopyOf (a);

            // The reference hears silence where the bad sample was.
            if (index == badBlock)
            {
                a.setSample (layout.badChannel, position, value);
                b.setSample (layout.badChannel, position, 0.0f);
            }

            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            if (index >= badBlock)
            {
                ASSERT_EQ (largestDifference (a, b, layout.main), 0.0f) << name.str() << ", block " << index - badBlock << " from the bad one";
                ASSERT_EQ (p->getMeterValues(), reference->getMeterValues()) << name.str() << ", block " << index - badBlock;
            }
        }

        ASSERT_GT (p->gainReductionDb.load(), 2.0f) << name.str() << ": the tone is compressed";
    }
}

TEST (TovelNonFinite, BypassedBlocksPassBadSamplesAsSilence)
{
    // Power off, Master Bypass and the host's bypass pass the input through; a bad sample
    // in it comes out as 0 and leaves the model as it was.
    enum class Way { powerOff, masterBypass, hostBypass };

    for (const auto way : { Way::powerOff, Way::masterBypass, Way::hostBypass })
    {
        auto p = makeProcessor (2, 0);
        auto reference = makeProcessor (2, 0);
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;

        for (int index = 0; index < 60; ++index)
        {
            const bool bypassed = index >= 20 && index < 25;

            for (auto* processor : { p.get(), reference.get() })
            {
                setRaw (*processor, "power", bypassed && way == Way::powerOff ? 0.0f : 1.0f);
                setRaw (*processor, "master_bypass", bypassed && way == Way::masterBypass ? 1.0f : 0.0f);
            }

            fillBlock (a, index);

            if (index == 22)
            {
                a.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
                a.setSample (1, 7, -std::numeric_limits<float>::infinity());
            }

            b.makeCopyOf (a);
            b.setSample (0, 3, index == 22 ? 0.0f : b.getSample (0, 3));
            b.setSample (1, 7, index == 22 ? 0.0f : b.getSample (1, 7));

            for (auto* buffer : { &a, &b })
            {
                auto* processor = buffer == &a ? p.get() : reference.get();

                if (bypassed && way == Way::hostBypass)
                    processor->processBlockBypassed (*buffer, midi);
                else
                    processor->processBlock (*buffer, midi);
            }

            ASSERT_EQ (largestDifference (a, b, 2), 0.0f) << static_cast<int> (way) << ", block " << index;
        }
    }
}

TEST (TovelNonFinite, ACellThatOverflowsKeepsItsLastFiniteState)
{
    // Finite input can still overflow a square on its way through the detector. Whatever
    // that spoils, the cell goes back to where it stood before the block: not to rest,
    // whose unity gain under full make-up gain would be a burst.
    auto p = makeProcessor (2, 2);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    for (int index = 0; index < 60; ++index)
    {
        fillTone (buffer, index * blockSize);
        p->processBlock (buffer, midi);
    }

    const float before = p->getCore().linkedCell.gainReduction;
    ASSERT_GT (before, 3.0f);

    fillTone (buffer, 60 * blockSize);
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, std::numeric_limits<float>::max());

    p->processBlock (buffer, midi);

    const float after = p->getCore().linkedCell.gainReduction;
    EXPECT_TRUE (std::isfinite (after));
    EXPECT_GE (after, before - 0.5f) << "the cell was put at rest";

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

TEST (TovelNonFinite, NaNAutomationReadsAsTheLastFiniteValue)
{
    // Each parameter the block reads gets NaN for a few blocks, then its value again; the
    // output must be that of an instance that never saw the NaN.
    struct Case { const char* id; float value; };
    const Case cases[] = {
        { "peak_reduct", 81.0f }, { "gain", 61.0f }, { "comp_limit", 0.0f }, { "emphasis", 40.0f },
        { "mix", 80.0f }, { "power", 1.0f }, { "master_bypass", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor (2, 0);
        auto reference = makeProcessor (2, 0);
        setRaw (*p, c.id, c.value);
        setRaw (*reference, c.id, c.value);

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 400; ++block)
        {
            if (block == 20)
            {
                // A float parameter takes NaN from the host as it is; the choices and
                // switches round it to some index, so their raw value is set directly.
                constexpr float nan = std::numeric_limits<float>::quiet_NaN();
                p->parameters.getParameter (c.id)->setValueNotifyingHost (nan);
                p->parameters.getRawParameterValue (c.id)->store (nan);
            }

            if (block == 24)
                setRaw (*p, c.id, c.value);

            fillBlock (a, block);
            b.makeCopyOf (a);
            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            ASSERT_EQ (largestDifference (a, b, 2), 0.0f) << c.id << ", block " << block;
            ASSERT_EQ (p->getMeterValues(), reference->getMeterValues()) << c.id << ", block " << block;
        }
    }
}
