// A sample or a parameter value that is not finite, as a faulty host or source can send,
// must not outlive its block: the output is finite from the next block on and soon the
// same as if it had never come.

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

std::unique_ptr<TovelAudioProcessor> makeProcessor (int mainChannels, int sidechainChannels)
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
    p->prepareToPlay (rate, blockSize);
    return p;
}

// Block `index` of the programme: noise bursts on every channel, then silence from
// `silentFrom` on, then noise again from `loudAgainFrom` on.
void fillBlock (juce::AudioBuffer<float>& buffer, int index, int silentFrom, int loudAgainFrom)
{
    juce::Random random (1000 + index);
    const bool silent = index >= silentFrom && index < loudAgainFrom;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, silent ? 0.0f : 0.6f * (2.0f * random.nextFloat() - 1.0f));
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

TEST (TovelNonFinite, ABadSampleDoesNotOutliveItsBlock)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { inf, -inf, nan };
    const int positions[] = { 0, blockSize / 2, blockSize - 1 };

    struct Layout { const char* name; int main; int sidechain; int badChannel; };
    const Layout layouts[] = {
        { "mono", 1, 0, 0 },
        { "stereo, left", 2, 0, 0 },
        { "stereo, right", 2, 0, 1 },
        { "stereo with sidechain, in the sidechain", 2, 2, 3 },
    };

    // The bad sample arrives in block 20; program goes on to block 200, then 5 s of
    // silence bring every cell, filter and envelope to rest, then program resumes.
    constexpr int badBlock = 20, silentFrom = 200, loudAgainFrom = 200 + static_cast<int> (5.0 * rate) / blockSize;
    constexpr int lastBlock = loudAgainFrom + 100;

    for (const auto& layout : layouts)
    for (const float value : values)
    for (const int position : positions)
    {
        std::ostringstream name;
        name << layout.name << ", " << value << " at sample " << position;

        auto p = makeProcessor (layout.main, layout.sidechain);
        auto reference = makeProcessor (layout.main, layout.sidechain);
        juce::AudioBuffer<float> a (layout.main + layout.sidechain, blockSize), b (layout.main + layout.sidechain, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block <= lastBlock; ++block)
        {
            fillBlock (a, block, silentFrom, loudAgainFrom);
            b.makeCopyOf (a);

            // The reference hears silence where the bad sample was.
            if (block == badBlock)
            {
                a.setSample (layout.badChannel, position, value);
                b.setSample (layout.badChannel, position, 0.0f);
            }

            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            ASSERT_TRUE (allFinite (a, layout.main)) << name.str() << ", block " << block;
            ASSERT_TRUE (std::isfinite (p->outputLevelDb.load()) && std::isfinite (p->gainReductionDb.load())) << name.str();

            if (block >= loudAgainFrom)
            {
                ASSERT_LT (largestDifference (a, b, layout.main), 1.0e-5f) << name.str() << ", block " << block;
                ASSERT_NEAR (p->gainReductionDb.load(), reference->gainReductionDb.load(), 1.0e-3f) << name.str();
            }
        }
    }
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

            fillBlock (a, block, 1000, 1000);
            b.makeCopyOf (a);
            p->processBlock (a, midi);
            reference->processBlock (b, midi);

            ASSERT_EQ (largestDifference (a, b, 2), 0.0f) << c.id << ", block " << block;
            ASSERT_EQ (p->getMeterValues(), reference->getMeterValues()) << c.id << ", block " << block;
        }
    }
}
