// The host's own bypass, toggled through the VST3 boundary as a host does with the
// bypass parameter the plug-in publishes: releasing it must neither replay audio from
// before it nor burst out of the state that audio left behind.

#include "HostedEditorWindow.h"
#include "HostedPlugin.h"
#include "PluginsUnderTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

std::unique_ptr<juce::AudioPluginInstance> load (const char* key)
{
    auto instance = brask_host::loadBundle (brask_host::pluginUnderTest (key).bundlePath, rate, blockSize);

    if (instance != nullptr)
        instance->prepareToPlay (rate, blockSize);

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

TEST (HostBypassThroughVst3, TovelSoundsAsMasterBypassAndResumesWithoutABurst)
{
    // A sustained tone compressed by several decibels; one instance is bypassed by the host
    // for 20 blocks, the other by its Master Bypass parameter over the same blocks. Both
    // must give the same samples throughout, and after the release resume from the
    // reduction they had, with no burst over the compressed level.
    enum { peakReduct = 0, masterBypass = 7 };

    for (const int peakReductIndex : { 42, 82 }) // peak reduction 41 and 81
    {
        auto host = load ("Tovel");
        auto master = load ("Tovel");
        ASSERT_NE (host, nullptr);
        ASSERT_NE (master, nullptr);
        auto* bypass = host->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        ASSERT_EQ (master->getParameters()[masterBypass]->getName (64), "Master Bypass");

        for (auto* instance : { host.get(), master.get() })
            instance->getParameters()[peakReduct]->setValue (static_cast<float> (peakReductIndex) / 102.0f);

        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        juce::MidiBuffer midi;
        SineSource toneA { 0.7f }, toneB { 0.7f };
        float compressedPeak = 0.0f;

        // One block through both; while bypassed, the output must also be the input.
        const auto step = [&] (const char* when, int block, bool bypassed) {
            toneA.fill (a);
            toneB.fill (b);
            juce::AudioBuffer<float> input;
            input.makeCopyOf (a);
            host->processBlock (a, midi);
            master->processBlock (b, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << peakReductIndex << ", " << when << " block " << block;

                    if (bypassed)
                        ASSERT_EQ (a.getSample (c, i), input.getSample (c, i)) << peakReductIndex << ", bypassed block " << block;
                }
        };

        for (int block = 0; block < 300; ++block)
        {
            ASSERT_NO_FATAL_FAILURE (step ("compressing", block, false));
            compressedPeak = a.getMagnitude (0, blockSize);
        }

        ASSERT_LT (compressedPeak, 0.7f * 0.6f) << "the tone is compressed";

        bypass->setValue (1.0f);
        master->getParameters()[masterBypass]->setValue (1.0f);

        for (int block = 0; block < 20; ++block)
            ASSERT_NO_FATAL_FAILURE (step ("bypassed", block, true));

        bypass->setValue (0.0f);
        master->getParameters()[masterBypass]->setValue (0.0f);

        for (int block = 0; block < 40; ++block)
        {
            ASSERT_NO_FATAL_FAILURE (step ("released", block, false));
            ASSERT_LT (a.getMagnitude (0, blockSize), compressedPeak * 1.06f) << peakReductIndex << ", block " << block << " after the bypass";
        }

        host->releaseResources();
        master->releaseResources();
    }
}
