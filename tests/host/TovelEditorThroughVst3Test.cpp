// Opens Tovel's editor the way a host does: through the VST3 plug-in view, embedded in a
// real window on the (virtual) X display, while the host's audio thread keeps processing.

#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
using brask_host::openWindow;
using brask_host::pumpFor;
using brask_host::pumpUntil;

const brask_host::PluginUnderTest& tovel() { return brask_host::pluginUnderTest ("Tovel"); }

// The host's audio thread: blocks of noise, processed until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        plugin.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
        plugin.releaseResources();
    }

    int blocks() const { return processed.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (plugin.getTotalNumInputChannels(), 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (running.load())
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));

            plugin.processBlock (buffer, midi);
            ++processed;
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<int> processed { 0 };
    std::thread thread;
};
} // namespace

TEST (TovelEditorThroughVst3, OpensAtItsSizeAndResizesOnlyWithinItsLimitsWhileAudioRuns)
{
    auto instance = brask_host::loadBundle (tovel().bundlePath);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // On the 1920 x 1080 test screen the panel has room for its full opening size.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const bool roomy = display->userArea.getWidth() >= 1520 && display->userArea.getHeight() >= 537;

    AudioThread audio (*instance);

    for (int round = 0; round < 3; ++round)
    {
        auto window = openWindow (*instance);
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && window->getWidth() >= 720; }))
            << window->getWidth() << " x " << window->getHeight();
        pumpFor (100);

        const auto opened = window->getLocalBounds();
        if (roomy)
            EXPECT_EQ (opened, juce::Rectangle<int> (1368, 456)) << opened.toString();
        EXPECT_NEAR ((double) opened.getWidth() / opened.getHeight(), 3.0, 0.01) << opened.toString();

        // The host drags the window far larger, then far smaller: the view stops at its
        // largest size, and at the size it opened with.
        window->setSize (2400, 800);
        pumpFor (100);
        EXPECT_EQ (window->getLocalBounds(), juce::Rectangle<int> (1728, 576));

        window->setSize (600, 200);
        pumpFor (100);
        EXPECT_EQ (window->getLocalBounds(), opened);

        // Automation while the view is open.
        auto* gain = instance->getParameters()[1];
        gain->setValueNotifyingHost ((float) round / 3.0f);
        pumpFor (50);
    }

    pumpFor (100);
    EXPECT_GT (audio.blocks(), 0);
}
