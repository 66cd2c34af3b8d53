// A sample that is not finite, or too large for any signal, as a faulty host or a
// blown-up source can send, reads as silence: from its block on, the output is that of the
// same input with 0 in its place. Any sample below that bound keeps the model finite, and
// should a memory still go astray, its block neither bursts nor leaves anything behind. A
// parameter value that is not finite reads as the last finite one.

#include "EngineTestSignals.h"

#include "NonFiniteInput.h"
#include "support/LargestUsableInput.h"
#include "ProcessorTestHelpers.h"
#include "engine/TovelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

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
    // Besides NaN and the infinities: the smallest sample too large for any signal, one
    // an upstream blow-up passes through, and the largest float.
    const float values[] = { nan, inf, -inf, brask::nonfinite::unusableMagnitude, -1.0e22f, std::numeric_limits<float>::max() };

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

TEST (TovelNonFinite, TheLargestUsableSampleKeepsTheModelFinite)
{
    // Samples just below the bound, in the main input or the sidechain, sustained, at the
    // highest frequency, as low tones or as single spikes on a tone, through every curve
    // and emphasis, and in the main input with a silent sidechain, so that nothing reduces
    // them: the output and the meters stay finite and nothing needs mending, at any rate and
    // layout. A loud main input goes through the colouration from no make-up gain to full
    // (it grows most below Gain 50); the ordinary tone a loud sidechain compresses, at full.
    struct Layout { const char* name; int main; int sidechain; bool loudMain; };
    const Layout layouts[] = { { "stereo", 2, 0, true },
                               { "mono", 1, 0, true },
                               { "stereo from the sidechain", 2, 2, false },
                               { "mono from the sidechain", 1, 2, false },
                               { "stereo with a silent sidechain", 2, 2, true } };

    float loudest = 0.0f;
    std::string loudestName;

    for (const double sampleRate : { 22050.0, 48000.0, 192000.0 })
    for (const auto& layout : layouts)
    for (const float limit : { 0.0f, 1.0f })
    for (const float emphasis : { 0.0f, 100.0f })
    for (int peakReduction = 0; peakReduction <= 100; peakReduction += 20)
    for (const float gainIndex : { 0.0f, 41.0f, 51.0f, 102.0f }) // "Min", "40", "50", "Max"
    for (const auto& signal : brask::testing::usableExtremes)
    if (layout.loudMain || gainIndex == 102.0f)
    {
        std::ostringstream name;
        name << sampleRate << " Hz, " << layout.name << ", " << (limit > 0.5f ? "Limit" : "Comp") << ", emphasis " << emphasis
             << ", peak reduction " << peakReduction << ", gain index " << gainIndex << ", " << signal.name;

        auto p = makeProcessor (layout.main, layout.sidechain);
        setRaw (*p, "comp_limit", limit);
        setRaw (*p, "emphasis", emphasis);
        setRaw (*p, "peak_reduct", static_cast<float> (peakReduction + 1));
        setRaw (*p, "gain", gainIndex);
        setRaw (*p, "mix", 100.0f);
        p->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (layout.main + layout.sidechain, blockSize);
        juce::MidiBuffer midi;

        for (int index = 0; index < 20; ++index)
        {
            // The loud signal goes to the main input or to the sidechain; with the sidechain
            // as detector the main input is an ordinary tone, and with a loud main input the
            // sidechain is silent.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                const bool main = c < layout.main;

                for (int i = 0; i < blockSize; ++i)
                {
                    const int position = index * blockSize + i;
                    buffer.setSample (c, i, main == layout.loudMain ? signal.sample (position, sampleRate)
                                            : main ? 0.3f * std::sin (0.03f * static_cast<float> (position))
                                                   : 0.0f);
                }
            }

            p->processBlock (buffer, midi);

            for (int c = 0; c < layout.main; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << name.str() << ", block " << index << ", sample " << i;

            float peak = 0.0f;
            for (int c = 0; c < layout.main; ++c)
                peak = std::max (peak, buffer.getMagnitude (c, 0, blockSize));

            if (peak > loudest)
            {
                loudest = peak;
                loudestName = name.str() + ", block " + std::to_string (index);
            }

            ASSERT_EQ (p->getMendedBlockCount(), 0) << name.str() << ", block " << index;
            ASSERT_TRUE (std::isfinite (p->outputLevelDb.load())) << name.str() << ", block " << index;
            ASSERT_TRUE (std::isfinite (p->gainReductionDb.load())) << name.str() << ", block " << index;
        }
    }

    std::printf ("loudest %g at %s\n", static_cast<double> (loudest), loudestName.c_str());
}

namespace
{
// Where and what the seam spoils: one memory, once, as the chunk that starts at `frame` of
// block `block` is about to run. It also keeps channel 0 and the linked cell as that block
// left them, before anything is mended.
struct Spoil
{
    float tovel::OpticalCellState::*cellMemory = nullptr;
    float tovel::ChannelState::*channelMemory = nullptr;
    float value = 0.0f;
    int block = -1;
    int frame = 0;
    int blockLength = 0;
    int currentBlock = 0;
    bool done = false;
    tovel::ChannelState channelAtEnd;
    tovel::OpticalCellState linkedCellAtEnd;

    static void seam (tovel::OpticalCompressorCore& core, int nextFrame, void* context) noexcept
    {
        auto& spoil = *static_cast<Spoil*> (context);

        if (spoil.currentBlock != spoil.block)
            return;

        if (nextFrame == spoil.blockLength)
        {
            spoil.channelAtEnd = core.channels[0];
            spoil.linkedCellAtEnd = core.linkedCell;
        }

        if (spoil.done || nextFrame != spoil.frame)
            return;

        spoil.done = true;

        if (spoil.cellMemory != nullptr)
        {
            core.linkedCell.*spoil.cellMemory = spoil.value;
            core.channels[0].cell.*spoil.cellMemory = spoil.value;
        }
        else
        {
            core.channels[0].*spoil.channelMemory = spoil.value;
        }
    }
};

bool sameCell (const tovel::OpticalCellState& a, const tovel::OpticalCellState& b)
{
    return a.gainReduction == b.gainReduction && a.fastFollower == b.fastFollower && a.slowFollower == b.slowFollower
        && a.attackMemory == b.attackMemory && a.releaseMemory == b.releaseMemory && a.releaseStartMemory == b.releaseStartMemory
        && a.releaseStartGain == b.releaseStartGain && a.releaseElapsed == b.releaseElapsed
        && a.releaseCoefficient == b.releaseCoefficient && a.releaseActive == b.releaseActive && a.twoStageRelease == b.twoStageRelease;
}
} // namespace

TEST (TovelNonFinite, AMemorySpoiledMidBlockNeitherBurstsNorOutlivesItsBlock)
{
    // Input that passed the scan cannot spoil the model, so a seam spoils one memory of the
    // cell, the detector or the colouration between two chunks of a block, while a
    // sustained tone is compressed. No sample after it may be louder than the compressed
    // level before it (the rest of the block holds the gain reduction it had, and a sample
    // that went astray is silenced). After the block the spoiled memory holds the value it
    // had when the block began (not its value at rest, which differs from it here), and a
    // spoiled cell, or the cell a spoiled detector fed, is the cell as the block began; so
    // the reduction of the following blocks stays where it was.
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = { nan, inf, -inf };
    const float margin = juce::Decibels::decibelsToGain (0.5f);

    // A spoiled cell, or a spoiled detector, sends the cell back as a whole. The tube stage
    // follows its level only at high gain under more than 5 dB of reduction, so its
    // envelope is spoiled at Gain 80; the rest at the default gain, 35.
    struct Memory
    {
        const char* name;
        float tovel::OpticalCellState::*cell;
        float tovel::ChannelState::*channel;
        bool cellGoesBack;
        float gain = 35.0f;
    };
    const Memory memories[] = {
        { "cell gain reduction", &tovel::OpticalCellState::gainReduction, nullptr, true },
        { "cell fast follower", &tovel::OpticalCellState::fastFollower, nullptr, true },
        { "cell release coefficient", &tovel::OpticalCellState::releaseCoefficient, nullptr, true },
        { "detector power", nullptr, &tovel::ChannelState::detectorPower, true },
        { "detector low 12 Hz", nullptr, &tovel::ChannelState::detectorLow12, true },
        { "detector treble power", nullptr, &tovel::ChannelState::detectorHf4kPower, true },
        { "colouration tone filter", nullptr, &tovel::ChannelState::toneLow2, false },
        { "colouration tube envelope", nullptr, &tovel::ChannelState::tubeEnvelopeWet, false, 80.0f },
        { "colouration all-pass", nullptr, &tovel::ChannelState::allpassOutput, false },
    };

    // How often each memory was still not finite when its block ended.
    int wentAstray[std::size (memories)] = {};

    for (const int channels : { 1, 2 })
    for (const float limit : { 0.0f, 1.0f })
    for (const int block : { 192, 512, 4096 })
    for (const auto& memory : memories)
    for (const float value : values)
    for (const int frame : { 64, block - 64 }) // the first and the last chunk boundary
    {
        std::ostringstream name;
        name << channels << " channels, " << (limit > 0.5f ? "Limit" : "Comp") << ", " << block << "-sample blocks, " << memory.name
             << " " << value << " before frame " << frame;

        auto p = makeProcessor (channels, 0, block);
        setRaw (*p, "comp_limit", limit);
        setRaw (*p, "mix", 100.0f);
        setRaw (*p, "gain", memory.gain + 1.0f); // the choice's index

        const int spoiledBlock = static_cast<int> (0.5 * rate) / block;
        Spoil spoil { memory.cell, memory.channel, value, spoiledBlock, frame, block };
        auto& core = p->getCoreForTesting();
        core.chunkSeam = &Spoil::seam;
        core.chunkSeamContext = &spoil;

        // The cell in use, and the memory the seam spoils in the model as it runs.
        const auto cell = [&core, channels]() -> tovel::OpticalCellState& {
            return channels == 2 ? core.linkedCell : core.channels[0].cell;
        };
        const auto spoiledMemory = [&] {
            return memory.cell != nullptr ? cell().*memory.cell : core.channels[0].*memory.channel;
        };

        juce::AudioBuffer<float> buffer (channels, block);
        juce::MidiBuffer midi;
        float compressedPeak = 0.0f;
        float reductionBefore = 0.0f;
        float memoryAtStart = 0.0f;
        tovel::OpticalCellState cellAtStart;

        for (int index = 0; index <= spoiledBlock + static_cast<int> (0.2 * rate) / block + 2; ++index)
        {
            spoil.currentBlock = index;
            fillTone (buffer, index * block);

            if (index == spoiledBlock)
            {
                memoryAtStart = spoiledMemory();
                cellAtStart = cell();
            }

            p->processBlock (buffer, midi);

            if (index == spoiledBlock)
            {
                // A memory still not finite when the block ended (before the mending) holds
                // its value from the start of the block. A cell memory can come back to
                // finite values within its block by itself, and then there is nothing to mend.
                const auto& cellAtEnd = channels == 2 ? spoil.linkedCellAtEnd : spoil.channelAtEnd.cell;
                const float memoryAtEnd = memory.cell != nullptr ? cellAtEnd.*memory.cell : spoil.channelAtEnd.*memory.channel;
                ASSERT_EQ (p->getMendedBlockCount(), 1) << name.str();

                if (! std::isfinite (memoryAtEnd))
                {
                    ++wentAstray[&memory - memories];
                    EXPECT_EQ (spoiledMemory(), memoryAtStart) << name.str() << ": not the value the block began with";

                    if (memory.channel != nullptr)
                        ASSERT_NE (memoryAtStart, tovel::ChannelState {}.*memory.channel) << name.str() << ": the value at rest";

                    if (memory.cellGoesBack)
                        EXPECT_TRUE (sameCell (cell(), cellAtStart)) << name.str() << ": not the cell the block began with";
                }
            }

            if (index < spoiledBlock)
            {
                if (index >= spoiledBlock / 2)
                    for (int c = 0; c < channels; ++c)
                        compressedPeak = std::max (compressedPeak, buffer.getMagnitude (c, 0, block));

                reductionBefore = cell().gainReduction;
                continue;
            }

            ASSERT_TRUE (spoil.done) << name.str();

            for (int c = 0; c < channels; ++c)
                for (int i = index == spoiledBlock ? frame : 0; i < block; ++i)
                    ASSERT_LE (std::abs (buffer.getSample (c, i)), compressedPeak * margin)
                        << name.str() << ", channel " << c << ", sample " << i << " of block " << index - spoiledBlock << " from the spoiled one";

            ASSERT_NEAR (cell().gainReduction, reductionBefore, 0.5f) << name.str() << ", block " << index - spoiledBlock << " from the spoiled one";
        }

        ASSERT_GT (reductionBefore, 3.0f) << name.str() << ": the tone is compressed";
    }

    for (const auto& memory : memories)
        EXPECT_GT (wentAstray[&memory - memories], 0) << memory.name << " was never left spoiled, so its mending went unchecked";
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
