// Opens Pelmar's editor the way a host does: through the VST3 plug-in view, embedded in
// a real window on the (virtual) X display.

#include "HostedPlugin.h"
#include "PluginsUnderTest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

namespace juce
{
// The Linux message loop's single step, which JUCE keeps internal; the test pumps the
// loop with it since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const brask_host::PluginUnderTest& pelmar()
{
    for (const auto& plugin : brask_host::pluginsUnderTest())
        if (juce::String (plugin.key) == "Pelmar")
            return plugin;

    throw std::runtime_error ("Pelmar is not among the plug-ins under test");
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

bool isOnTheGrid (juce::Rectangle<int> bounds)
{
    return bounds.getWidth() >= 360 && bounds.getWidth() <= 760
        && bounds.getHeight() == juce::roundToInt ((float) bounds.getWidth() * 1.5f);
}
} // namespace

TEST (PelmarEditorThroughVst3, OpensInAWindowAndReopensAtTheSizeTheHostLeftIt)
{
    auto instance = brask_host::loadBundle (pelmar().bundlePath);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    juce::MemoryBlock saved;
    {
        auto window = openWindow (*instance);
        ASSERT_NE (window, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return window->isShowing() && isOnTheGrid (window->getLocalBounds()); }))
            << window->getWidth() << " x " << window->getHeight();

        // The host drags the window larger; the view keeps its 2:3 shape.
        window->setSize (640, 960);
        pumpFor (200);
        EXPECT_EQ (window->getWidth(), 640);
        EXPECT_EQ (window->getHeight(), 960);

        instance->getStateInformation (saved);
    }

    pumpFor (100);

    // The size travels in the saved state: a fresh instance opens at it.
    auto restored = brask_host::loadBundle (pelmar().bundlePath);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    auto window = openWindow (*restored);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return window->isShowing() && window->getWidth() == 640; }))
        << window->getWidth() << " x " << window->getHeight();
    EXPECT_EQ (window->getHeight(), 960);

    window.reset();
    pumpFor (100);
}
