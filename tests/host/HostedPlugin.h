#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace brask_host
{
// The description JUCE's VST3 hosting reads from a bundle; nothing when it finds none.
std::unique_ptr<juce::PluginDescription> describeBundle (const juce::String& bundlePath);

// A fresh instance of the bundle's plug-in, created on the message thread the way a
// JUCE host creates it; nothing when loading fails.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::String& bundlePath,
                                                       double sampleRate = 48000.0, int blockSize = 256);

// The program names the plug-in publishes through its VST3 unit information, list after
// list, as a VST3 host or validator reads them. JUCE's own host shows programs only when
// the plug-in also has a program-change parameter, which one program does not get.
juce::StringArray readPublishedProgramNames (juce::AudioPluginInstance& instance);
} // namespace brask_host
