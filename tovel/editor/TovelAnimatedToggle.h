#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The compress/limit lever switch. The look-and-feel draws it by its component name; the
// button only makes sure it is redrawn on every state change, whether the change comes
// from a click, from code or from its parameter attachment.
class TovelAnimatedToggle : public juce::ToggleButton
{
public:
    TovelAnimatedToggle();
    ~TovelAnimatedToggle() override;

    void buttonStateChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelAnimatedToggle)
};
