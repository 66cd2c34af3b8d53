#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The power switch: a toggle drawn as a photographed lever, up when on and down when off,
// placed and turned by the "power" keyframe track. Every state change (toggle, hover,
// press) is reported through onStateChange with the current toggle state.
class TovelPowerButton : public juce::ToggleButton
{
public:
    TovelPowerButton();
    ~TovelPowerButton() override;

    // Called with getToggleState() whenever the button's state changes; may repeat an
    // unchanged state (hover and press changes call it too).
    std::function<void (bool)> onStateChange;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

protected:
    void buttonStateChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelPowerButton)
};
