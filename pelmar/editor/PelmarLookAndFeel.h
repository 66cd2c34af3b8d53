#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The expander editor's code-drawn look for its standard widgets: rotary knobs, the two
// sidechain filter bars and their text boxes, pill switches with a lamp, the particle
// check box and combo boxes. Which drawing a widget gets follows from its component name
// (sliders) or its text (toggle buttons), so one instance serves the whole editor.
class PelmarLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PelmarLookAndFeel();

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle,
                           float rotaryEndAngle, juce::Slider&) override;

    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    static bool isFilterSlider (const juce::Slider&);
    void drawFilterBar (juce::Graphics&, int x, int y, int width, int height, const juce::Slider&);
    void drawKnobScaleLabel (juce::Graphics&, juce::Point<float> centre, float radius,
                             float startAngle, float endAngle, float proportion, const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelmarLookAndFeel)
};
