#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The slider behind the panel's rotary controls. It adds a reversible drag and wheel
// direction, and a wheel that moves the value in fixed steps per wheel notch instead of
// JUCE's proportional wheel handling. The look-and-feel draws it by its component name.
class TovelAnimatedKnob : public juce::Slider
{
public:
    TovelAnimatedKnob();
    ~TovelAnimatedKnob() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void valueChanged() override;

    // Set by the owner right after construction.
    bool invertDirection = false;   // reverses both drag and wheel
    double wheelStep = 0.0;         // value change per wheel step; 0 or less: JUCE's wheel

    // Wheel delta not yet turned into steps. Never reset, so a remainder left by one
    // gesture counts towards the next.
    float wheelAccumulator = 0.0f;

    // The wheel delta that makes one step. Mouse wheels report about this much per notch.
    static constexpr float wheelDeltaPerStep = 0.234375f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelAnimatedKnob)
};
