#pragma once

#include "PelmarAudioProcessorEditor.h"

// The card that names the product, its version and build, describes it in one sentence,
// names the partner, and holds the particle-effect switch. Clicks anywhere but on the
// switch fall through to the dial or buttons beneath it.
class NewProjectAudioProcessorEditor::AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (NewProjectAudioProcessor& processor);
    ~AboutPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The build's compile date and time, as "Jun  7 2026 16:16:09".
    static juce::String buildText();

    // The font of the Plugin, Version and Build rows.
    static juce::Font infoRowFont();

    // How wide the label column of the rows is, for the panel's geometry scale k and a row
    // width: 112 k, unless the widest value would not fit beside it; then the labels give
    // up the room they do not need, so that the values (the build's date and time above
    // all) read whole in a small panel.
    static int labelColumnWidth (float k, int rowWidth);

private:
    struct Metrics
    {
        float k;
        int marginX;
        int marginY;
    };

    Metrics getMetrics() const noexcept;
    void drawInfoRow (juce::Graphics& g, juce::Rectangle<int>& content, float k, int labelWidth,
                      const juce::String& label, const juce::String& value) const;

    juce::ToggleButton particleSwitch;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> particleAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
