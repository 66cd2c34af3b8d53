// Helpers for the tests that open a plug-in's editor the way a host does: through the
// VST3 plug-in view, embedded in a real window on the (virtual) X display.

#include "HostedEditorWindow.h"
#include "../WindowManagerAtoms.h"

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

namespace
{
// Created when the program starts, before JUCE looks the atoms up.
[[maybe_unused]] const bool windowManagerAtomsCreated = brask::window::createWindowManagerAtoms();
} // namespace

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
