// Opens Tovel's editor the way a host does: through the VST3 plug-in view, embedded in a
// real window on the (virtual) X display, while the host's audio thread keeps processing.

#include "HostedEditorWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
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

// The size the editor opens at for a display's usable area, and the size the host's window
// holds once the host has checked it with the view (tovel-editor.cmake runs this test on
// screens of these sizes). A 1024-wide area gives 922 x 307, whose height was rounded down
// from 307.33: JUCE 7's VST3 view checks a size by deriving the width from the height at
// exactly 3:1 (921), lifting it to the minimum width (922) and deriving the height back
// (307.33), rounded up to 308. No minimum or fixed ratio of the editor's keeps 922 x 307
// through that check while the window still resizes at 3:1 up to 1728 x 576, so there the
// host window is one pixel taller than the editor opened.
struct OpeningSize
{
    int areaWidth, areaHeight;
    juce::Rectangle<int> opened, afterHostCheck;
};

const OpeningSize openingSizes[] = {
    { 1920, 1080, { 1368, 456 }, { 1368, 456 } },
    { 1366, 768, { 1229, 410 }, { 1229, 410 } },
    { 1366, 728, { 1229, 410 }, { 1229, 410 } },
    { 1024, 768, { 922, 307 }, { 922, 308 } },
    { 1024, 728, { 922, 307 }, { 922, 308 } },
};

const OpeningSize* openingSizeFor (juce::Rectangle<int> usableArea)
{
    for (const auto& row : openingSizes)
        if (row.areaWidth == usableArea.getWidth() && row.areaHeight == usableArea.getHeight())
            return &row;

    return nullptr;
}
} // namespace

TEST (TovelEditorThroughVst3, OpensAtItsSizeAndResizesOnlyWithinItsLimitsWhileAudioRuns)
{
    auto instance = brask_host::loadBundle (tovel().bundlePath);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto* expected = openingSizeFor (display->userArea);
    if (expected == nullptr)
        std::cout << "[ note ] no opening size listed for a usable area of " << display->userArea.toString()
                  << "; only the shape is checked\n";

    AudioThread audio (*instance);

    for (int round = 0; round < 3; ++round)
    {
        auto window = openWindow (*instance);
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && window->getWidth() >= 720; }))
            << window->getWidth() << " x " << window->getHeight();
        pumpFor (100);

        // The view reports the editor's own size first; the host then sizes its window and
        // checks that size with the view.
        const auto opened = window->getLocalBounds();
        if (expected != nullptr)
            EXPECT_EQ (opened.toString(), expected->afterHostCheck.toString()) << "editor opened at " << expected->opened.toString();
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
