#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class NewProjectAudioProcessor;

// The expander's editor window. Its smaller widgets are nested classes, each defined in
// its own header (FocusDial.h), so a widget can be built and tested on its own.
class NewProjectAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       private juce::Timer
{
public:
    class FocusDial;
};
