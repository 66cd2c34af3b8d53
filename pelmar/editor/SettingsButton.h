#pragma once

#include "PelmarAudioProcessorEditor.h"

// The small square key at the top right of the panel that shows and hides the About
// panel: a dark rounded key with three horizontal strokes, drawn in code.
class NewProjectAudioProcessorEditor::SettingsButton : public juce::Button
{
public:
    explicit SettingsButton (const juce::String& buttonName);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsButton)
};
