#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rack panel's look: rotary knobs drawn by slider name (photographed knobs, the HF
// screw, or procedural knobs) and the "compLimit" lever switch. Everything else is
// LookAndFeel_V4 unchanged. Keeps no state: every call draws from its arguments and the
// shared image cache.
class RackLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RackLookAndFeel() = default;
    ~RackLookAndFeel() override = default;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackLookAndFeel)
};
