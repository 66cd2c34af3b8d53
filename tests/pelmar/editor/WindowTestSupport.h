#pragma once

#include "editor/PelmarAudioProcessorEditor.h"
#include "engine/PelmarAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace windowtest
{
// Runs the message loop for a while: posted clicks, async updates and timer ticks.
void pumpMessages (int milliseconds);

// One tick of the editor's 33 ms timer, run at once.
inline void tick (NewProjectAudioProcessorEditor& editor)
{
    static_cast<juce::Timer&> (editor).timerCallback();
}

// A processor with an open editor, the way a host holds them.
struct OpenEditor
{
    OpenEditor();
    explicit OpenEditor (NewProjectAudioProcessor& existingProcessor);

    void reopen();

    std::unique_ptr<NewProjectAudioProcessor> ownedProcessor;
    NewProjectAudioProcessor* processor = nullptr;
    std::unique_ptr<NewProjectAudioProcessorEditor> editor;

    float raw (const char* parameterID) const;
    void setParameter (const char* parameterID, float plainValue);
};

// The editor's children as a user finds them: by button text, slider name, and the
// readout labels that sit over the output knob.
juce::ToggleButton& findToggle (juce::Component& editor, const juce::String& text);
juce::Slider& findSlider (juce::Component& editor, const juce::String& name);
juce::Button& findSettingsButton (juce::Component& editor);
juce::Component& findAboutPanel (juce::Component& editor);
juce::Label& findOutputValueLabel (juce::Component& editor);
juce::Label& findOutputSignLabel (juce::Component& editor);

// Records what a host would see: parameter changes and change gestures, by index.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    explicit HostRecorder (juce::AudioProcessor& processorToWatch);
    ~HostRecorder() override;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    int changes (int index) const;
    int begins (int index) const;
    int ends (int index) const;
    int totalChanges() const;
    float lastValue (int index) const;
    void clear();

private:
    juce::AudioProcessor& processor;
    std::vector<int> changeCounts, beginCounts, endCounts;
    std::vector<float> lastValues;
};

int parameterIndex (NewProjectAudioProcessor& processor, const char* parameterID);

juce::MouseEvent mouseEventFor (juce::Component& target, juce::Point<float> position,
                                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                int numberOfClicks = 1);
} // namespace windowtest
