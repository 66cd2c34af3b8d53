#include "EngineTestSignals.h"

#include "ProcessorTestHelpers.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

#include "AccessibleWindowName.h"
#include "BraskPluginName.h"
#include "support/BypassRelease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace tovel::testing;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// A processor with the given main layout (1 or 2 channels) and sidechain channels (0 = off),
// prepared for blocks of up to maximumBlock samples.
std::unique_ptr<TovelAudioProcessor> makeProcessor (int mainChannels, int sidechainChannels = 0, int maximumBlock = blockSize)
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

    p->prepareToPlay (rate, maximumBlock);
    return p;
}

// Feeds consecutive blocks of a main signal (per channel) and a sidechain signal to a
// processor, bypassed by the host while hostBypassed is set, and keeps the output.
struct Driver
{
    TovelAudioProcessor& processor;
    Signal main;
    Signal sidechain = silence();
    Signal mainRight = nullptr; // when set, the second main channel gets this one
    Signal sidechainRight = nullptr; // when set, the second sidechain channel gets this one
    int position = 0;
    bool hostBypassed = false;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> lastInput;

    juce::AudioBuffer<float> block (int n = blockSize)
    {
        const int mainChannels = processor.getMainBusNumInputChannels();
        const int total = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (total, n);

        for (int i = 0; i < n; ++i)
        {
            for (int c = 0; c < mainChannels; ++c)
                buffer.setSample (c, i, (c == 1 && mainRight ? mainRight : main) (position + i, rate));

            for (int c = mainChannels; c < total; ++c)
                buffer.setSample (c, i, (c == mainChannels + 1 && sidechainRight ? sidechainRight : sidechain) (position + i, rate));
        }

        position += n;
        lastInput.makeCopyOf (buffer);

        if (hostBypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        return buffer;
    }

    void run (double seconds)
    {
        for (int i = 0; i < static_cast<int> (seconds * rate / blockSize); ++i)
            block();
    }
};

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels)
{
    for (int c = 0; c < channels; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}
} // namespace

// The JUCE window code both plug-ins share names the plug-in to accessibility clients with
// the name the plug-in's code sets as it loads. On Windows the name is read through JUCE's
// UI Automation provider, so the test fails if that library stops reading the value; JUCE
// has no accessibility code for Linux, and there only the value itself is checked.
TEST (TovelProcessor, NamesItselfToAccessibilityClients)
{
    TovelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tovel");
    EXPECT_STREQ (brask::accessiblePluginName(), "Tovel");
   #if JUCE_WINDOWS
    EXPECT_EQ (brask::testing::accessibleWindowName(), "Tovel");
   #endif
}

TEST (TovelProcessorAudio, InactiveBlocksPassInputAndIdleTheMeters)
{
    struct Case { const char* name; float power; float bypass; };
    const Case cases[] = { { "power off", 0.0f, 0.0f }, { "master bypass", 1.0f, 1.0f }, { "both", 0.0f, 1.0f } };

    for (const auto& c : cases)
    {
        auto p = makeProcessor (2);
        Driver d { *p, noise (0.8f) };
        d.run (0.5);
        ASSERT_GT (p->gainReductionDb.load(), 0.0f) << c.name;

        setRaw (*p, "power", c.power);
        setRaw (*p, "master_bypass", c.bypass);

        const auto out = d.block();
        EXPECT_TRUE (sameSamples (out, d.lastInput, 2)) << c.name;
        EXPECT_EQ (p->gainReductionDb.load(), 0.0f) << c.name;
        EXPECT_EQ (p->outputLevelDb.load(), -120.0f) << c.name;
    }
}

TEST (TovelProcessorAudio, PowerOffThenOnResumesTheCell)
{
    auto p = makeProcessor (2);
    Driver d { *p, sine (1000.0, 0.9f) };
    setRaw (*p, "peak_reduct", 81.0f); // "80"
    d.run (1.0);

    const auto held = p->getCore().linkedCell;
    const auto heldChannel = p->getCore().channels[0];
    ASSERT_GT (held.gainReduction, 6.0f);

    setRaw (*p, "power", 0.0f);
    d.run (0.2);
    const auto& core = p->getCore();
    EXPECT_EQ (core.linkedCell.gainReduction, held.gainReduction) << "the model stands still while off";
    EXPECT_EQ (core.linkedCell.releaseMemory, held.releaseMemory);
    EXPECT_EQ (core.channels[0].detectorPower, heldChannel.detectorPower);
    EXPECT_EQ (core.channels[0].envelope, heldChannel.envelope);
    EXPECT_EQ (core.channels[0].dcState, heldChannel.dcState);

    setRaw (*p, "power", 1.0f);
    d.block (16);
    EXPECT_NEAR (p->getCore().linkedCell.gainReduction, held.gainReduction, 0.5f) << "no fresh attack from rest";
}

TEST (TovelProcessorAudio, EndChoicesActLikeTheirNeighbours)
{
    struct Case { const char* id; float a; float b; float other; };
    const Case cases[] = {
        { "peak_reduct", 0.0f, 1.0f, 41.0f },   // "Min" and "0"
        { "peak_reduct", 101.0f, 102.0f, 41.0f }, // "100" and "Max"
        { "gain", 0.0f, 1.0f, 61.0f },
        { "gain", 101.0f, 102.0f, 61.0f },
    };

    for (const auto& c : cases)
    {
        const auto render = [&] (float value) {
            auto p = makeProcessor (2);
            setRaw (*p, c.id, value);
            setRaw (*p, std::strcmp (c.id, "gain") == 0 ? "peak_reduct" : "gain", c.other);
            Driver d { *p, noise (0.6f) };
            std::vector<float> out;
            for (int i = 0; i < 20; ++i)
            {
                const auto block = d.block();
                out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
                out.insert (out.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
            }
            return out;
        };

        EXPECT_EQ (render (c.a), render (c.b)) << c.id << " " << c.a << " vs " << c.b;
    }
}

TEST (TovelProcessorAudio, SilentSidechainGivesNoGainReduction)
{
    auto p = makeProcessor (2, 2);
    Driver d { *p, sine (1000.0, 0.9f) };
    setRaw (*p, "peak_reduct", 101.0f);

    for (int i = 0; i < 50; ++i)
    {
        const auto out = d.block();
        ASSERT_EQ (p->getCore().linkedCell.gainReduction, 0.0f);
        ASSERT_EQ (p->gainReductionDb.load(), 0.0f);
        ASSERT_FALSE (sameSamples (out, d.lastInput, 2)) << "colouration and output gain still apply";
    }

    // The same program without the sidechain is reduced.
    auto plain = makeProcessor (2);
    setRaw (*plain, "peak_reduct", 101.0f);
    Driver { *plain, sine (1000.0, 0.9f) }.run (0.5);
    EXPECT_GT (plain->getCore().linkedCell.gainReduction, 10.0f);
}

TEST (TovelProcessorAudio, MonoSidechainFeedsBothDetectors)
{
    auto p = makeProcessor (2, 1);
    Driver d { *p, silence() };
    d.sidechain = sine (800.0, 0.7f);
    d.run (0.5);

    const auto& core = p->getCore();
    EXPECT_GT (core.linkedCell.gainReduction, 3.0f) << "the sidechain alone drives the cell";
    EXPECT_GT (core.channels[0].detectorPower, 0.1f);
    EXPECT_EQ (core.channels[0].detectorPower, core.channels[1].detectorPower);
}

TEST (TovelProcessorAudio, MonoAndStereoLayouts)
{
    {
        auto p = makeProcessor (1);
        const auto& core = p->getCore();
        ASSERT_EQ (core.numChannels, 1);
        Driver d { *p, sine (1000.0, 0.9f) };
        d.run (2.0);

        EXPECT_GT (core.channels[0].cell.gainReduction, 3.0f) << "mono uses the channel's own cell";
        EXPECT_EQ (core.linkedCell.gainReduction, 0.0f);
        EXPECT_NEAR (p->gainReductionDb.load(), core.channels[0].cell.gainReduction, 0.3f) << "the meter follows it";
    }

    {
        auto p = makeProcessor (2);
        const auto& core = p->getCore();
        ASSERT_EQ (core.numChannels, 2);
        Driver d { *p, sine (1000.0, 0.9f) };
        d.mainRight = silence();
        d.run (2.0);

        EXPECT_GT (core.linkedCell.gainReduction, 3.0f) << "one loud channel reduces the linked cell";
        EXPECT_EQ (core.channels[0].cell.gainReduction, 0.0f);
        EXPECT_EQ (core.channels[1].cell.gainReduction, 0.0f);
        EXPECT_NEAR (p->gainReductionDb.load(), core.linkedCell.gainReduction, 0.3f);
    }
}

TEST (TovelProcessorAudio, UnitSineSettlesTheOutputMeterNearMinusThree)
{
    auto p = makeProcessor (2);
    const int blocksPerSecond = static_cast<int> (rate) / blockSize;

    for (int i = 0; i < blocksPerSecond; ++i)
        p->updateMeters (0.5f, blockSize);

    EXPECT_NEAR (p->outputLevelDb.load(), -3.0103f, 0.01f);
    EXPECT_EQ (p->gainReductionDb.load(), 0.0f);
}

TEST (TovelProcessorAudio, EmptyBlocks)
{
    auto p = makeProcessor (2);
    Driver d { *p, noise (0.8f) };
    d.run (0.3);
    const auto before = p->getMeterValues();
    ASSERT_GT (before.first, 0.0f);

    d.block (0);
    EXPECT_EQ (p->getMeterValues(), before) << "an active empty block leaves the meters";

    setRaw (*p, "power", 0.0f);
    d.block (0);
    EXPECT_EQ (p->getMeterValues(), std::make_pair (0.0f, -120.0f)) << "an inactive one resets them";
}

TEST (TovelProcessorAudio, ReleaseResourcesResetsTheModel)
{
    auto p = makeProcessor (2);
    Driver { *p, noise (0.8f) }.run (0.3);
    ASSERT_GT (p->getCore().linkedCell.gainReduction, 0.0f);

    p->releaseResources();
    EXPECT_EQ (p->getCore().linkedCell.gainReduction, 0.0f);
    EXPECT_EQ (p->getCore().channels[0].detectorPower, 0.0f);
    EXPECT_EQ (p->getMeterValues(), std::make_pair (0.0f, -120.0f));
}

TEST (TovelProcessorAudio, StereoSidechainFeedsEachDetectorItsOwnChannel)
{
    // Main: silence. Sidechain: a loud tone on one channel only.
    for (const int loud : { 0, 1 })
    {
        auto p = makeProcessor (2, 2);
        Driver d { *p, silence() };
        d.sidechain = loud == 0 ? sine (800.0, 0.7f) : silence();
        d.sidechainRight = loud == 1 ? sine (800.0, 0.7f) : silence();
        d.run (0.5);

        const auto& core = p->getCore();
        EXPECT_GT (core.channels[loud].detectorPower, 0.1f) << "sidechain channel " << loud;
        EXPECT_EQ (core.channels[1 - loud].detectorPower, 0.0f) << "sidechain channel " << loud;
        EXPECT_GT (core.linkedCell.gainReduction, 3.0f) << "sidechain channel " << loud;
    }
}

TEST (TovelProcessorAudio, MonoMainBusHearsSidechainChannelZero)
{
    for (const int loud : { 0, 1 })
    {
        auto p = makeProcessor (1, 2);
        Driver d { *p, silence() };
        d.sidechain = loud == 0 ? sine (800.0, 0.7f) : silence();
        d.sidechainRight = loud == 1 ? sine (800.0, 0.7f) : silence();
        d.run (0.5);

        const float reduction = p->getCore().channels[0].cell.gainReduction;
        if (loud == 0)
            EXPECT_GT (reduction, 3.0f);
        else
            EXPECT_EQ (reduction, 0.0f) << "sidechain channel 1 is not heard";
    }
}

namespace
{
using brask::testing::ReleaseFollower;
using brask::testing::numReleaseWindows;
using brask::testing::releaseWindows;

// Two instances compress a 0.7 sine in blocks of n samples for half a second. Then, for
// every bypass length from 15 to 25 blocks, one is bypassed by the host's bypass and the
// other by Master Bypass for that many blocks, and both are released and followed for
// 150 ms, whose last 100 ms are the compressed stretch before the next bypass. In every
// block both give the same samples; while bypassed the output is the input and the meters
// are idle; after a release both give the same meters, and the samples stay within the
// bounds of BypassRelease.h over the compressed peak before the bypass.
void compareHostBypassWithMasterBypass (double frequency, float peakReductIndex, float gainIndex, int n, float (&loudestDb)[numReleaseWindows])
{
    auto host = makeProcessor (2, 0, n);
    auto master = makeProcessor (2, 0, n);

    for (auto* p : { host.get(), master.get() })
    {
        setRaw (*p, "peak_reduct", peakReductIndex);
        setRaw (*p, "gain", gainIndex);
    }

    Driver hostDriver { *host, sine (frequency, 0.7f) };
    Driver masterDriver { *master, sine (frequency, 0.7f) };
    const auto blocksIn = [n] (double seconds) { return static_cast<int> (std::ceil (seconds * rate / n)); };

    // The loudest sample of the last 100 ms before each bypass.
    float compressedPeak = 0.0f;

    for (int block = 0, end = blocksIn (0.5); block < end; ++block)
    {
        const auto a = hostDriver.block (n);
        masterDriver.block (n);

        if (block >= end - blocksIn (0.1))
            compressedPeak = std::max (compressedPeak, a.getMagnitude (0, n));
    }

    for (int bypassBlocks = 15; bypassBlocks <= 25; ++bypassBlocks)
    {
        SCOPED_TRACE (testing::Message() << "bypassed for " << bypassBlocks << " blocks");
        ASSERT_GT (host->gainReductionDb.load(), 3.0f) << "the tone is compressed";

        hostDriver.hostBypassed = true;
        setRaw (*master, "master_bypass", 1.0f);

        for (int block = 0; block < bypassBlocks; ++block)
        {
            const auto a = hostDriver.block (n);
            const auto b = masterDriver.block (n);
            ASSERT_TRUE (sameSamples (a, hostDriver.lastInput, 2)) << "bypassed block " << block << ": the output is not the input";
            ASSERT_TRUE (sameSamples (a, b, 2)) << "bypassed block " << block << ": not as through Master Bypass";
            ASSERT_EQ (host->getMeterValues(), std::make_pair (0.0f, -120.0f)) << "bypassed block " << block;
        }

        hostDriver.hostBypassed = false;
        setRaw (*master, "master_bypass", 0.0f);

        ReleaseFollower follower (rate, compressedPeak);
        compressedPeak = 0.0f;

        for (int block = 0, end = blocksIn (0.15); block < end; ++block)
        {
            const auto a = hostDriver.block (n);
            const auto b = masterDriver.block (n);
            ASSERT_TRUE (sameSamples (a, b, 2)) << "block " << block << " after the release: not as after Master Bypass";
            ASSERT_EQ (host->getMeterValues(), master->getMeterValues()) << "block " << block << " after the release";
            ASSERT_TRUE (follower.check (a, 2));

            if (block >= end - blocksIn (0.1))
                compressedPeak = std::max (compressedPeak, a.getMagnitude (0, n));
        }

        for (int w = 0; w < numReleaseWindows; ++w)
            loudestDb[w] = std::max (loudestDb[w], follower.loudestDb[w]);
    }
}
} // namespace

TEST (TovelProcessorAudio, HostBypassSoundsAsMasterBypassAndResumesWithoutABurst)
{
    // Releasing either bypass resumes the model's gain reduction while its filters resume
    // with the memories they had, so what follows a release depends on where in the tone's
    // cycle the bypass began and ended. Bypass lengths of 15 to 25 blocks move both across
    // the cycle, at light to heavy reduction and low to high make-up gain: on a 220 Hz tone,
    // near the loudest first 2 ms, in blocks of 64, 512 and 1024 samples, and on a 110 Hz
    // tone, near the loudest 18 ms after them, in blocks of 512. A model reset on release,
    // or a cell reset alone, comes back louder than the bounds.
    struct Tone { double frequency; std::initializer_list<int> blockSizes; };
    const Tone tones[] = { { 220.0, { 64, 512, 1024 } }, { 110.0, { 512 } } };
    float loudestDb[numReleaseWindows] = { -1000.0f, -1000.0f, -1000.0f };

    for (const auto& tone : tones)
        for (const float peakReduction : { 31.0f, 41.0f, 61.0f, 81.0f })
            for (const float gain : { 35.0f, 50.0f, 70.0f })
                for (const int n : tone.blockSizes)
                {
                    SCOPED_TRACE (testing::Message() << tone.frequency << " Hz, peak reduction " << peakReduction << ", gain " << gain
                                                     << ", blocks of " << n);
                    // Choice values are indices, one above the number shown.
                    ASSERT_NO_FATAL_FAILURE (compareHostBypassWithMasterBypass (tone.frequency, peakReduction + 1.0f, gain + 1.0f, n, loudestDb));
                }

    for (int w = 0; w < numReleaseWindows; ++w)
        std::printf ("loudest after a release, %s: %.2f dB over the compressed peak\n", releaseWindows[w].name, loudestDb[w]);
}

TEST (TovelProcessorAudio, MeterFollowsTheMonoPathAfterALayoutChangeWithoutPrepare)
{
    auto p = makeProcessor (2);
    setRaw (*p, "peak_reduct", 102.0f);
    Driver { *p, sine (1000.0, 0.9f) }.run (1.0);
    ASSERT_GT (p->gainReductionDb.load(), 10.0f);

    // The host goes mono between blocks and does not prepare again.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.inputBuses.add (juce::AudioChannelSet::disabled());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p->setBusesLayout (mono));
    ASSERT_EQ (p->getCore().numChannels, 2);

    Driver quiet { *p, silence() };
    quiet.run (3.0);
    EXPECT_LT (p->gainReductionDb.load(), 0.5f) << "the mono path's cell is at rest";

    Driver loud { *p, sine (1000.0, 0.9f) };
    loud.run (1.0);
    EXPECT_NEAR (p->gainReductionDb.load(), p->getCore().channels[0].cell.gainReduction, 0.5f);
    EXPECT_GT (p->gainReductionDb.load(), 10.0f);
}
