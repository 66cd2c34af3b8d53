// The host's own bypass, toggled through the VST3 boundary as a host does with the
// bypass parameter the plug-in publishes: releasing it must neither replay audio from
// before it nor burst out of the state that audio left behind.

#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "PluginsUnderTest.h"
#include "support/BypassRelease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::AudioPluginInstance> load (const char* key, int maximumBlock = blockSize)
{
    auto instance = brask_host::loadBundle (brask_host::pluginUnderTest (key).bundlePath, rate, maximumBlock);

    if (instance != nullptr)
        instance->prepareToPlay (rate, maximumBlock);

    return instance;
}

// Blocks of a sine of the given amplitude on both channels, counted from sample 0.
struct SineSource
{
    float amplitude;
    int position = 0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, amplitude * std::sin (0.13f * static_cast<float> (position)));
    }
};
} // namespace

TEST (HostBypassThroughVst3, PelmarReleasedPlaysNoAudioFromBeforeTheBypass)
{
    auto instance = load ("Pelmar");
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    enum { delay = 5 };
    instance->getParameters()[delay]->setValue (0.5f); // 10 ms: 480 samples

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    SineSource loud { 0.8f };

    for (int block = 0; block < 40; ++block)
    {
        loud.fill (buffer);
        instance->processBlock (buffer, midi);
    }

    ASSERT_GT (buffer.getMagnitude (0, blockSize), 0.5f);

    // Bypassed over four blocks of silence (1024 samples, more than the delay), then
    // released over more silence: nothing of the loud passage may come out.
    bypass->setValue (1.0f);

    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "bypassed block " << block;
    }

    bypass->setValue (0.0f);

    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << "block " << block << " after the bypass";
    }

    instance->releaseResources();
}

namespace
{
enum { tovelPeakReduct = 0, tovelGain = 1, tovelMasterBypass = 7 };
constexpr int longestBlock = 1024;

// Starts both Tovel instances from rest and compresses a 0.7 sine in blocks of n samples
// for half a second. Then, for every bypass length from 15 to 25 blocks, bypasses one by
// the host's bypass and the other by its Master Bypass for that many blocks, releases both
// and follows them for 150 ms, whose last 100 ms are the compressed stretch before the
// next bypass. In every block both give the same samples; while bypassed the output is the
// input, and after a release the samples stay within the bounds of BypassRelease.h over
// the compressed peak before the bypass.
void compareHostBypassWithMasterBypass (juce::AudioPluginInstance& host, juce::AudioPluginInstance& master, int n)
{
    for (auto* instance : { &host, &master })
    {
        instance->releaseResources();
        instance->prepareToPlay (rate, longestBlock);
    }

    auto* bypass = host.getBypassParameter();
    auto* masterBypass = master.getParameters()[tovelMasterBypass];
    juce::AudioBuffer<float> a (2, n), b (2, n), input;
    juce::MidiBuffer midi;
    SineSource toneA { 0.7f }, toneB { 0.7f };
    const auto blocksIn = [n] (double seconds) { return static_cast<int> (std::ceil (seconds * rate / n)); };

    enum class Stage { compressing, bypassed, released };
    const auto step = [&] (Stage stage, int block) {
        toneA.fill (a);
        toneB.fill (b);
        input.makeCopyOf (a);
        host.processBlock (a, midi);
        master.processBlock (b, midi);

        const char* when = stage == Stage::compressing ? "compressing" : stage == Stage::bypassed ? "bypassed" : "released";

        for (int c = 0; c < 2; ++c)
        {
            const float* out = a.getReadPointer (c);
            const auto [x, y] = std::mismatch (out, out + n, b.getReadPointer (c));
            ASSERT_TRUE (x == out + n) << when << " block " << block << ", channel " << c << ", sample " << (x - out) << ": " << *x
                                       << " through the host's bypass, " << *y << " through Master Bypass";

            if (stage == Stage::bypassed)
            {
                const auto [o, in] = std::mismatch (out, out + n, input.getReadPointer (c));
                ASSERT_TRUE (o == out + n) << when << " block " << block << ", channel " << c << ", sample " << (o - out)
                                           << ": output " << *o << ", input " << *in;
            }
        }
    };

    // The loudest sample of the last 100 ms before each bypass.
    float compressedPeak = 0.0f;
    const auto keepCompressedPeak = [&] (int block, int end) {
        if (block >= end - blocksIn (0.1))
            compressedPeak = std::max (compressedPeak, a.getMagnitude (0, n));
    };

    for (int block = 0, end = blocksIn (0.5); block < end; ++block)
    {
        ASSERT_NO_FATAL_FAILURE (step (Stage::compressing, block));
        keepCompressedPeak (block, end);
    }

    for (int bypassBlocks = 15; bypassBlocks <= 25; ++bypassBlocks)
    {
        SCOPED_TRACE (testing::Message() << "bypassed for " << bypassBlocks << " blocks");
        bypass->setValue (1.0f);
        masterBypass->setValue (1.0f);

        for (int block = 0; block < bypassBlocks; ++block)
            ASSERT_NO_FATAL_FAILURE (step (Stage::bypassed, block));

        bypass->setValue (0.0f);
        masterBypass->setValue (0.0f);

        brask::testing::ReleaseFollower follower (rate, compressedPeak);
        compressedPeak = 0.0f;

        for (int block = 0, end = blocksIn (0.15); block < end; ++block)
        {
            ASSERT_NO_FATAL_FAILURE (step (Stage::released, block));
            ASSERT_TRUE (follower.check (a, 2)) << "block " << block << " after the release";
            keepCompressedPeak (block, end);
        }
    }
}
} // namespace

TEST (HostBypassThroughVst3, TovelSoundsAsMasterBypassAndResumesWithoutABurst)
{
    // Releasing either bypass resumes the model's gain reduction while its filters resume
    // with the memories they had, so what follows a release depends on where in the tone's
    // cycle the bypass began and ended. Bypass lengths of 15 to 25 blocks of 64, 512 and
    // 1024 samples move both across the cycle, at light to heavy reduction and low to high
    // make-up gain. A model reset on release, or a cell reset alone, comes back louder than
    // the bounds.
    auto host = load ("Tovel", longestBlock);
    auto master = load ("Tovel", longestBlock);
    ASSERT_NE (host, nullptr);
    ASSERT_NE (master, nullptr);
    ASSERT_NE (host->getBypassParameter(), nullptr);
    ASSERT_EQ (master->getParameters()[tovelMasterBypass]->getName (64), "Master Bypass");
    ASSERT_EQ (master->getParameters()[tovelGain]->getName (64), "Gain");

    // Choice values are indices, one above the number shown, of 103 steps.
    for (const int peakReduction : { 31, 41, 61, 81 })
        for (const int gain : { 35, 50, 70 })
        {
            for (auto* instance : { host.get(), master.get() })
            {
                instance->getParameters()[tovelPeakReduct]->setValue (static_cast<float> (peakReduction + 1) / 102.0f);
                instance->getParameters()[tovelGain]->setValue (static_cast<float> (gain + 1) / 102.0f);
            }

            for (const int n : { 64, 512, 1024 })
            {
                SCOPED_TRACE (testing::Message() << "peak reduction " << peakReduction << ", gain " << gain << ", blocks of " << n);
                ASSERT_NO_FATAL_FAILURE (compareHostBypassWithMasterBypass (*host, *master, n));
            }
        }

    host->releaseResources();
    master->releaseResources();
}
