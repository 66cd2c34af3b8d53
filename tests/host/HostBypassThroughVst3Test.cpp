// The host's own bypass, toggled through the VST3 boundary as a host does with the
// bypass parameter the plug-in publishes: releasing it must neither replay audio from
// before it nor resume from the state that audio left behind.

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

TEST (HostBypassThroughVst3, TovelReleasedResumesAsAFreshInstance)
{
    enum { peakReduct = 0 };

    auto instance = load ("Tovel");
    auto fresh = load ("Tovel");
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (fresh, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    instance->getParameters()[peakReduct]->setValue (1.0f); // "Max"
    fresh->getParameters()[peakReduct]->setValue (1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize), reference (2, blockSize);
    juce::MidiBuffer midi;
    SineSource loud { 0.9f };

    // A second of loud programme drives the cell deep into reduction.
    for (int block = 0; block < 188; ++block)
    {
        loud.fill (buffer);
        instance->processBlock (buffer, midi);
    }

    // Bypassed, the output is the input.
    bypass->setValue (1.0f);

    for (int block = 0; block < 4; ++block)
    {
        loud.fill (buffer);
        juce::AudioBuffer<float> input;
        input.makeCopyOf (buffer);
        instance->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << "bypassed block " << block;
    }

    // Released over a quiet passage: the same as a fresh instance given only that passage,
    // not the quiet passage pushed down by the loud one's reduction.
    bypass->setValue (0.0f);
    SineSource quiet { 0.02f }, quietToo { 0.02f };

    for (int block = 0; block < 40; ++block)
    {
        quiet.fill (buffer);
        quietToo.fill (reference);
        instance->processBlock (buffer, midi);
        fresh->processBlock (reference, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (c, i), reference.getSample (c, i)) << "block " << block << " after the bypass";
    }

    instance->releaseResources();
    fresh->releaseResources();
}
