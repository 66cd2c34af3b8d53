// Helpers for the tests that open a plug-in's editor the way a host does: through the
// VST3 plug-in view, embedded in a real window on the (virtual) X display.

#include "HostedEditorWindow.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

#include <stdexcept>

namespace juce
{
// The message loop's single step (Linux and Windows), which JUCE keeps internal; the test
// pumps the loop with it since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace brask_host
{
bool pumpUntil (const std::function<bool()>& done, int limitMs)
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

} // namespace brask_host

#if JUCE_LINUX
namespace
{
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
} // namespace
#endif

namespace brask_host
{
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

const PluginUnderTest& pluginUnderTest (const char* key)
{
    for (const auto& plugin : pluginsUnderTest())
        if (juce::String (plugin.key) == key)
            return plugin;

    throw std::runtime_error (std::string (key) + " is not among the plug-ins under test");
}
} // namespace brask_host
