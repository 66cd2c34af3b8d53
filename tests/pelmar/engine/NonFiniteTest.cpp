// A sample that is not finite, or too large for any signal, as a faulty host or a
// blown-up source can send, reads as silence: from its block on, the output is, bit for
// bit, that of the same input with 0 in its place, delay lines included. Any sample below
// that bound keeps the detector and the gain finite. A parameter value that is not finite
// reads as the last finite one.

#include "NonFiniteInput.h"
#include "support/LargestUsableInput.h"
#include "PelmarProcessorProbe.h"

#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

using pelmar_test::setParameter;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<NewProjectAudioProcessor> makeProcessor (int mainChannels, bool externalSidechain, bool ducking,
                                                         int maximumBlock = blockSize)
{
    auto p = std::make_unique<NewProjectAudioProcessor>();
    auto layout = p->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (mainChannels);
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (mainChannels);

    if (externalSidechain)
    {
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        setParameter (*p, pelmar::ParamIDs::source, 1.0f);
    }

    EXPECT_TRUE (p->setBusesLayout (layout));
    setParameter (*p, pelmar::ParamIDs::threshold, -30.0f);
    setParameter (*p, pelmar::ParamIDs::range, 40.0f);
    setParameter (*p, pelmar::ParamIDs::delay, 10.0f);
    setParameter (*p, pelmar::ParamIDs::highPass, 80.0f);
    setParameter (*p, pelmar::ParamIDs::ducking, ducking ? 1.0f : 0.0f);
    p->prepareToPlay (rate, maximumBlock);
    return p;
}

// Block `index` of the programme: noise bursts on every channel (loud and quiet stretches,
// so the expander opens and closes).
void fillBlock (juce::AudioBuffer<float>& buffer, int index)
{
    juce::Random random (2000 + index);
    const float level = (index / 10) % 2 == 0 ? 0.6f : 0.004f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, level * (2.0f * random.nextFloat() - 1.0f));
}

// Sustained tones from sample `position` on, a different one on every channel: the main
// channels far below the threshold (the expander closes), the sidechain's above it (ducking
// pulls the main signal down).
void fillTone (juce::AudioBuffer<float>& buffer, int mainChannels, int position)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (c < mainChannels ? 0.001f : 0.5f)
                                        * std::sin (0.05f * static_cast<float> (c + 1) * static_cast<float> (position + i)));
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    float largest = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

std::array<float, 3> meters (const NewProjectAudioProcessor& p)
{
    return { p.inputLevelDb.load(), p.outputLevelDb.load(), p.gainReductionDb.load() };
}
} // namespace

TEST (PelmarNonFinite, ABadSampleSoundsAsSilenceFromItsBlockOn)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Besides NaN and the infinities: the smallest sample too large for any signal, one
    // an upstream blow-up passes through, and the largest float.
    const float values[] = { nan, inf, -inf, brask::nonfinite::unusableMagnitude, -1.0e22f, std::numeric_limits<float>::max() };

    struct Case { const char* name; int main; bool external; bool ducking; int badChannel; };
    const Case cases[] = {
        { "mono, expanding", 1, false, false, 0 },
        { "stereo, left, expanding", 2, false, false, 0 },
        { "stereo, right, expanding", 2, false, false, 1 },
        { "external, main input, ducking", 2, true, true, 0 },
        { "external, in the sidechain only, ducking", 2, true, true, 3 },
        { "external, in the sidechain only, expanding", 2, true, false, 2 },
    };

    // 0.3 s of tone settles the gain; the bad sample comes next, and the renders are
    // compared over the following 0.3 s (and at least two blocks), which spans the delay.
    for (const int block : { 64, 512, 4096 })
    for (const auto& c : cases)
    for (const float value : values)
    for (const int position : { 0, block - 1 })
    {
        std::ostringstream name;
        name << block << "-sample blocks, " << c.name << ", " << value << " at sample " << position;

        auto p = makeProcessor (c.main, c.external, c.ducking, block);
        auto reference = makeProcessor (c.main, c.external, c.ducking, block);
        const int channels = c.main + (c.external ? 2 : 0);
        juce::AudioBuffer<float> a (channels, block), b (channels, block);
        juce::MidiBuffer midi;
        const int badBlock = static_cast<int> (0.3 * rate) / block;
        const int lastBlock = badBlock + std::max (2, static_cast<int> (0.3 * rate) / block);

        for (int index = 0; index <= lastBlock; ++index)
        {
            fillTone (a, c.main, index * block);
            b.makeCopyOf (a);

            if (index == badBlock)
            {
                a.setSample (c.badChannel, position, value);
                b.setSample (c.badChannel, position, 0.0f);
            }

            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            if (index >= badBlock)
            {
                ASSERT_TRUE (sameSamples (a, b, c.main)) << name.str() << ", block " << index - badBlock << " from the bad one";
                ASSERT_EQ (meters (*p), meters (*reference)) << name.str() << ", block " << index - badBlock;
            }
        }

        if (c.ducking || ! c.external)
            ASSERT_LT (p->gainReductionDb.load(), -6.0f) << name.str() << ": the gain is pulled down";
    }
}

TEST (PelmarNonFinite, BypassedBlocksPassBadSamplesAsSilence)
{
    // The Bypass switch and the host's bypass pass the input through while the delay lines
    // and the detector keep going; a bad sample comes out as 0 and reaches neither.
    for (const bool hostBypass : { false, true })
    {
        auto p = makeProcessor (2, true, false);
        auto reference = makeProcessor (2, true, false);
        juce::AudioBuffer<float> a (4, blockSize), b (4, blockSize);
        juce::MidiBuffer midi;

        for (int index = 0; index < 60; ++index)
        {
            const bool bypassed = index >= 20 && index < 25;

            if (! hostBypass)
                for (auto* processor : { p.get(), reference.get() })
                    setParameter (*processor, pelmar::ParamIDs::bypass, bypassed ? 1.0f : 0.0f);

            fillBlock (a, index);

            if (index == 22)
            {
                a.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
                a.setSample (1, 7, -std::numeric_limits<float>::infinity());
                a.setSample (3, 9, std::numeric_limits<float>::infinity());
            }

            b.makeCopyOf (a);

            if (index == 22)
            {
                b.setSample (0, 3, 0.0f);
                b.setSample (1, 7, 0.0f);
                b.setSample (3, 9, 0.0f);
            }

            for (auto* buffer : { &a, &b })
            {
                auto* processor = buffer == &a ? p.get() : reference.get();

                if (bypassed && hostBypass)
                    processor->processBlockBypassed (*buffer, midi);
                else
                    processor->processBlock (*buffer, midi);
            }

            ASSERT_TRUE (sameSamples (a, b, 2)) << (hostBypass ? "host bypass" : "Bypass switch") << ", block " << index;
            ASSERT_EQ (meters (*p), meters (*reference)) << "block " << index;
        }
    }
}

TEST (PelmarNonFinite, TheLargestUsableSampleKeepsTheDetectorFinite)
{
    // Samples just below the bound, in the main input or the sidechain, sustained, at the
    // highest frequency, as low tones or as single spikes on a tone, through every mode
    // with the filters at their extremes and full output gain: the output and the meters
    // stay finite and nothing needs mending, at any rate.
    struct Mode { const char* name; bool external; bool ducking; bool listen; bool bypass; };
    const Mode modes[] = {
        { "expanding", false, false, false, false }, { "ducking", false, true, false, false },
        { "expanding from the sidechain", true, false, false, false }, { "ducking from the sidechain", true, true, false, false },
        { "listening to the sidechain", true, false, true, false }, { "bypassed", true, false, false, true },
    };

    struct Filters { float highPass, lowPass; };
    const Filters filters[] = { { 20.0f, 20000.0f }, { 1000.0f, 1000.0f } };

    for (const double sampleRate : { 22050.0, 48000.0, 192000.0 })
    for (const auto& mode : modes)
    for (const auto& filter : filters)
    for (const float release : { 0.0f, 2.0f })
    for (const auto& signal : brask::testing::usableExtremes)
    {
        std::ostringstream name;
        name << sampleRate << " Hz, " << mode.name << ", filters " << filter.highPass << " to " << filter.lowPass << " Hz, release " << release << ", "
             << signal.name;

        auto p = makeProcessor (2, mode.external, mode.ducking);
        setParameter (*p, pelmar::ParamIDs::output, 18.0f);
        setParameter (*p, pelmar::ParamIDs::range, 60.0f);
        setParameter (*p, pelmar::ParamIDs::delay, 20.0f);
        setParameter (*p, pelmar::ParamIDs::highPass, filter.highPass);
        setParameter (*p, pelmar::ParamIDs::lowPass, filter.lowPass);
        setParameter (*p, pelmar::ParamIDs::release, release);
        setParameter (*p, pelmar::ParamIDs::listen, mode.listen ? 1.0f : 0.0f);
        setParameter (*p, pelmar::ParamIDs::bypass, mode.bypass ? 1.0f : 0.0f);
        p->prepareToPlay (sampleRate, blockSize);

        const int channels = mode.external ? 4 : 2;
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;

        for (int index = 0; index < 20; ++index)
        {
            // With the sidechain as detector, the main input is an ordinary tone.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, c < 2 && mode.external ? 0.3f * std::sin (0.03f * static_cast<float> (index * blockSize + i))
                                                                   : signal.sample (index * blockSize + i, sampleRate));

            p->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << name.str() << ", block " << index << ", sample " << i;

            ASSERT_EQ (p->getMendedBlockCount(), 0) << name.str() << ", block " << index;

            for (const float meter : meters (*p))
                ASSERT_TRUE (std::isfinite (meter)) << name.str() << ", block " << index;
        }
    }
}

TEST (PelmarNonFinite, AGainThatBecomesNotFiniteKeepsItsLastFiniteValue)
{
    // The input is finite and below the bound once it is read, and the detector survives
    // the largest such samples; should the gain still go astray, the end of the block mends
    // it: back to its last finite value, not to 0 dB, which would be a burst where the
    // sidechain ducks the programme.
    auto p = makeProcessor (2, true, true);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;

    for (int index = 0; index < 60; ++index)
    {
        fillTone (buffer, 2, index * blockSize);
        p->processBlock (buffer, midi);
    }

    const float before = PelmarProcessorProbe { *p }.smoothedGainDb();
    ASSERT_LT (before, -30.0f);

    PelmarProcessorProbe { *p }.setSmoothedGainDb (std::numeric_limits<float>::quiet_NaN());
    fillTone (buffer, 2, 60 * blockSize);
    p->processBlock (buffer, midi);

    EXPECT_NEAR (PelmarProcessorProbe { *p }.smoothedGainDb(), before, 0.1f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

TEST (PelmarNonFinite, NaNAutomationReadsAsTheLastFiniteValue)
{
    // Each parameter the block reads gets NaN for a few blocks, then its value again; the
    // output must be that of an instance that never saw the NaN.
    struct Case { const char* id; float value; };
    const Case cases[] = {
        { pelmar::ParamIDs::threshold, -30.0f }, { pelmar::ParamIDs::range, 40.0f }, { pelmar::ParamIDs::output, 3.0f },
        { pelmar::ParamIDs::highPass, 80.0f }, { pelmar::ParamIDs::lowPass, 9000.0f }, { pelmar::ParamIDs::delay, 10.0f },
        { pelmar::ParamIDs::release, 2.0f }, { pelmar::ParamIDs::source, 0.0f }, { pelmar::ParamIDs::ducking, 1.0f },
        { pelmar::ParamIDs::listen, 0.0f }, { pelmar::ParamIDs::bypass, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor (2, false, false);
        auto reference = makeProcessor (2, false, false);
        setParameter (*p, c.id, c.value);
        setParameter (*reference, c.id, c.value);

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 300; ++block)
        {
            if (block == 22)
            {
                // A float parameter takes NaN from the host as it is; the choices and
                // switches round it to some index, so their raw value is set directly.
                constexpr float nan = std::numeric_limits<float>::quiet_NaN();
                p->parameters.getParameter (c.id)->setValueNotifyingHost (nan);
                p->parameters.getRawParameterValue (c.id)->store (nan);
            }

            if (block == 26)
                setParameter (*p, c.id, c.value);

            fillBlock (a, block);
            b.makeCopyOf (a);
            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            ASSERT_EQ (largestDifference (a, b, 2), 0.0f) << c.id << ", block " << block;
            ASSERT_EQ (p->gainReductionDb.load(), reference->gainReductionDb.load()) << c.id << ", block " << block;
        }
    }
}
