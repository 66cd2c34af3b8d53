// Opens Tovel's editor the way a host does: through the VST3 plug-in view, embedded in a
// real window on the (virtual) X display, while the host's audio thread keeps processing.

#include "HostedPlugin.h"
#include "PluginsUnderTest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <functional>
#include <thread>

namespace juce
{
// The Linux message loop's single step, which JUCE keeps internal; the test pumps the
// loop with it since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const brask_host::PluginUnderTest& tovel()
{
    for (const auto& plugin : brask_host::pluginsUnderTest())
        if (juce::String (plugin.key) == "Tovel")
            return plugin;

    throw std::runtime_error ("Tovel is not among the plug-ins under test");
}

// Runs the message loop until the condition holds or a generous limit passes; the limit
// only keeps a broken build from hanging.
bool pumpUntil (const std::function<bool()>& done, int limitMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + limitMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    pumpUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; }, milliseconds + 1000);
}

// A bare X server has none of the window-manager atoms until some client creates them,
// and JUCE's windows then send requests naming atom 0, which the server rejects. A
// desktop session always has them; here they are created when the program starts,
// before JUCE looks them up. The connection stays open: a virtual X server resets, and
// forgets its atoms, when its last client disconnects. Without a display (listing the
// tests) this does nothing.
bool createWindowManagerAtoms()
{
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);

    // Deliberately never closed, like the connection below.
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return false;

    auto* display = openDisplay (nullptr);

    if (display == nullptr)
        return false;

    for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_FRAME_EXTENTS" })
        internAtom (display, name, 0);

    return true;
}

[[maybe_unused]] const bool windowManagerAtomsCreated = createWindowManagerAtoms();

// The plug-in's view in a window of its own, as a host shows it.
std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& instance)
{
    std::unique_ptr<juce::AudioProcessorEditor> window (instance.createEditorIfNeeded());

    if (window != nullptr)
    {
        window->addToDesktop (0);
        window->setVisible (true);
    }

    return window;
}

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
