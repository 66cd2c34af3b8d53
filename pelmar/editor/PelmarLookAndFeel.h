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

    // Where a pill switch draws its lamp bar and its text. A pill roomy enough keeps the
    // regular places (a lamp bar 4.75 below the top, the text at height 11 centred between
    // 7-pixel margins); a pill too small for them, as at the smallest window sizes, gets a
    // compact layout: the bar moves up to the pill's top edge and the text sits below it,
    // made smaller until it reads whole.
    struct PillLayout
    {
        juce::Rectangle<float> lampBar;
        juce::Rectangle<int> textArea;
        float fontHeight = 11.0f;
    };
    static PillLayout getPillLayout (const juce::Button&);

    // The glyph outlines a text covers when drawn as a pill's text or a label's text is:
    // on one line, fitted into the area (squeezed to at most 0.7 of its width, else cut
    // with an ellipsis). Whole is false when the text had to be cut.
    struct FittedText
    {
        juce::Rectangle<float> ink;
        float baseline = 0.0f;
        bool whole = false;
    };
    static FittedText fitText (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                               juce::Justification justification, float minimumHorizontalScale = 0.0f);

    // The accent line under a filter bar's value: the bar's usual place for it, moved
    // below the value text's baseline when the bar is too low for both to clear each other.
    static juce::Rectangle<float> getFilterUnderline (const juce::Slider&, juce::Rectangle<float> bar);

private:
    static bool isFilterSlider (const juce::Slider&);
    void drawFilterBar (juce::Graphics&, int x, int y, int width, int height, const juce::Slider&);
    void drawKnobScaleLabel (juce::Graphics&, juce::Point<float> centre, float radius,
                             float startAngle, float endAngle, float proportion, const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelmarLookAndFeel)
};
