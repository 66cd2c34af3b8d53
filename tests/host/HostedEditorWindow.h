#pragma once

#include "HostedPlugin.h"
#include "PluginsUnderTest.h"

#include <functional>
#include <memory>

namespace brask_host
{
// The plug-in under test with the given key ("Pelmar", "Tovel").
const PluginUnderTest& pluginUnderTest (const char* key);

// Runs the message loop until the condition holds or a generous limit passes; the limit
// only keeps a broken build from hanging.
bool pumpUntil (const std::function<bool()>& done, int limitMs = 5000);

// Runs the message loop for the given time.
void pumpFor (int milliseconds);

// The plug-in's view in a window of its own, as a host shows it.
std::unique_ptr<juce::AudioProcessorEditor> openWindow (juce::AudioPluginInstance& instance);
} // namespace brask_host
