#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "PelmarEditorSizing.h"
#include "PelmarPanelPainting.h"

class NewProjectAudioProcessor;
class PelmarLookAndFeel;

// The expander's editor window: one large focus dial for threshold and range, knobs for
// output and delay, bar sliders for the sidechain filters, button groups for the release
// and source choices, three switches and an About panel. It lays itself out on a
// 1024 x 1536 design grid, keeps its size in the processor's state, and polls the
// processor's meters every 33 ms.
//
// Its smaller widgets are nested classes, each defined in its own header (FocusDial.h,
// SettingsButton.h, AboutPanel.h), so a widget can be built and tested on its own; the
// filter bar slider is held by value and so is defined here.
class NewProjectAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    class FocusDial;
    class SettingsButton;
    class AboutPanel;

    // Bar slider for a sidechain filter frequency: its value text sits inside the bar and
    // behaves like the bar, a double-click types a value, an alt-click restores the default.
    class FilterInputSlider : public juce::Slider
    {
    public:
        FilterInputSlider() = default;
        ~FilterInputSlider() override = default;

        void setParameter (juce::RangedAudioParameter* parameterToReset) noexcept { parameter = parameterToReset; }

        // Routes the mouse events of the current text box to the slider and stops the box
        // from starting an edit on its own.
        void wireTextBoxLabel();

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    private:
        juce::Label* findTextBoxLabel() const;

        juce::RangedAudioParameter* parameter = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterInputSlider)
    };

    explicit NewProjectAudioProcessorEditor (NewProjectAudioProcessor& processor);
    ~NewProjectAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The default window size for the current primary display.
    static pelmar::sizing::Size computeDefaultEditorSize();

private:
    void timerCallback() override;

    void setupKnobWithCaption (juce::Slider& slider, juce::Label& caption, const juce::String& text);
    void layoutKnobColumn (juce::Slider& knob, juce::Label& caption, float centreX, float scale);
    void layoutFilterRow (juce::Slider& slider, juce::Label& caption, float rowY, float scale);
    void applyOpeningSize();

    // Button groups and switches.
    void setupChoiceCombo (juce::ComboBox& combo, const juce::StringArray& itemTexts);
    void setupChoiceToggle (juce::ToggleButton& button, const juce::String& text);
    void setupSwitchToggle (juce::ToggleButton& button, const juce::String& text);
    void setupButtonGroups();
    void refreshChoiceToggles();
    void releaseFastClicked();
    void releaseMediumClicked();
    void releaseSlowClicked();
    void sourceInternalClicked();
    void sourceExternalClicked();

    void settingsClicked();

    NewProjectAudioProcessor& expanderProcessor;
    std::unique_ptr<PelmarLookAndFeel> lookAndFeel;

    juce::Slider outputKnob;
    FilterInputSlider highPassSlider;
    FilterInputSlider lowPassSlider;
    juce::Slider delayKnob;

    juce::Label outputCaption;
    juce::Label outputValueLabel;
    juce::Label outputSignLabel;
    juce::Label highPassCaption;
    juce::Label lowPassCaption;
    juce::Label delayCaption;

    juce::ComboBox releaseCombo;
    juce::ComboBox sourceCombo;

    juce::ToggleButton fastButton;
    juce::ToggleButton mediumButton;
    juce::ToggleButton slowButton;
    juce::ToggleButton internalButton;
    juce::ToggleButton externalButton;

    juce::ToggleButton duckButton;
    juce::ToggleButton listenButton;
    juce::ToggleButton bypassButton;

    std::unique_ptr<SettingsButton> settingsButton;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::unique_ptr<FocusDial> focusDial;
    std::unique_ptr<juce::ResizableBorderComponent> resizeBorder;

    // Shows the tooltips of the settings button and the particle switch. Inside a host's
    // window no application-wide tooltip window exists, so the editor brings its own.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    juce::Image panelImage;
    pelmar::PanelPaintCache panelCache;

    float cachedThreshold = -60.0f;
    float cachedRange = 0.0f;

    // Declared last so they are destroyed first, while every widget still exists.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> highPassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> lowPassAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> delayAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> releaseAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> sourceAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> duckingAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> listenAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectAudioProcessorEditor)
};
