// A sample or a parameter value that is not finite, as a faulty host or source can send,
// must not outlive its block: the output is finite from the next block on and soon the
// same as if it had never come, delay lines included.

#include "PelmarProcessorProbe.h"

#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using pelmar_test::setParameter;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<NewProjectAudioProcessor> makeProcessor (bool externalSidechain, bool ducking)
{
    auto p = std::make_unique<NewProjectAudioProcessor>();

    if (externalSidechain)
    {
        auto layout = p->getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (p->setBusesLayout (layout));
        setParameter (*p, pelmar::ParamIDs::source, 1.0f);
    }

    setParameter (*p, pelmar::ParamIDs::threshold, -30.0f);
    setParameter (*p, pelmar::ParamIDs::range, 40.0f);
    setParameter (*p, pelmar::ParamIDs::delay, 10.0f);
    setParameter (*p, pelmar::ParamIDs::highPass, 80.0f);
    setParameter (*p, pelmar::ParamIDs::ducking, ducking ? 1.0f : 0.0f);
    p->prepareToPlay (rate, blockSize);
    return p;
}

// Block `index` of the programme: noise bursts on every channel (loud and quiet stretches,
// so the expander opens and closes), silence from `silentFrom` to `loudAgainFrom`.
void fillBlock (juce::AudioBuffer<float>& buffer, int index, int silentFrom, int loudAgainFrom)
{
    juce::Random random (2000 + index);
    const bool silent = index >= silentFrom && index < loudAgainFrom;
    const float level = (index / 10) % 2 == 0 ? 0.6f : 0.004f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, silent ? 0.0f : level * (2.0f * random.nextFloat() - 1.0f));
}

bool allFinite (const juce::AudioBuffer<float>& buffer, int channels)
{
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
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
} // namespace

TEST (PelmarNonFinite, ABadSampleDoesNotOutliveItsBlock)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { inf, -inf, nan };
    const int positions[] = { 0, blockSize / 2, blockSize - 1 };

    struct Case { const char* name; bool external; bool ducking; int badChannel; };
    const Case cases[] = {
        { "internal, left", false, false, 0 },
        { "internal, right, ducking", false, true, 1 },
        { "external, main input", true, false, 0 },
        { "external, sidechain", true, true, 3 },
    };

    constexpr int badBlock = 25, silentFrom = 120, loudAgainFrom = 120 + static_cast<int> (2.0 * rate) / blockSize;
    constexpr int lastBlock = loudAgainFrom + 100;

    for (const auto& c : cases)
    for (const float value : values)
    for (const int position : positions)
    {
        std::ostringstream name;
        name << c.name << ", " << value << " at sample " << position;

        auto p = makeProcessor (c.external, c.ducking);
        auto reference = makeProcessor (c.external, c.ducking);
        const int channels = c.external ? 4 : 2;
        juce::AudioBuffer<float> a (channels, blockSize), b (channels, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block <= lastBlock; ++block)
        {
            fillBlock (a, block, silentFrom, loudAgainFrom);
            b.makeCopyOf (a);

            if (block == badBlock)
            {
                a.setSample (c.badChannel, position, value);
                b.setSample (c.badChannel, position, 0.0f);
            }

            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            ASSERT_TRUE (allFinite (a, 2)) << name.str() << ", block " << block;
            ASSERT_TRUE (std::isfinite (p->inputLevelDb.load()) && std::isfinite (p->outputLevelDb.load())
                         && std::isfinite (p->gainReductionDb.load())) << name.str() << ", block " << block;

            if (block > badBlock)
                ASSERT_TRUE (std::isfinite (PelmarProcessorProbe { *p }.detectorEnvelope())) << name.str();

            if (block >= loudAgainFrom)
                ASSERT_LT (largestDifference (a, b, 2), 1.0e-5f) << name.str() << ", block " << block;
        }
    }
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
        auto p = makeProcessor (false, false);
        auto reference = makeProcessor (false, false);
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

            fillBlock (a, block, 1000, 1000);
            b.makeCopyOf (a);
            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            ASSERT_EQ (largestDifference (a, b, 2), 0.0f) << c.id << ", block " << block;
            ASSERT_EQ (p->gainReductionDb.load(), reference->gainReductionDb.load()) << c.id << ", block " << block;
        }
    }
}
