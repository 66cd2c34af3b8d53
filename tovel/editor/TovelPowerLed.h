#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The red power lamp. Its brightness glides towards `targetBrightness` on a 16 ms timer:
// quickly when lighting, slowly when going dark, like a filament cooling down. A red glow
// is drawn under the dark lamp photograph, and the lit photograph fades in over it. It is
// repainted while the brightness changes.
class TovelPowerLed : public juce::Component,
                      public juce::Timer
{
public:
    TovelPowerLed();
    ~TovelPowerLed() override;

    void paint (juce::Graphics& g) override;

    // One step of the glide; public so that the caller (and tests) can drive it.
    void timerCallback() override;

    // Brightness the lamp glides towards, 0..1; written by the editor.
    float targetBrightness = 1.0f;
    // Brightness drawn, 0..1.
    float currentBrightness = 1.0f;

    static constexpr int timerIntervalMs = 16;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelPowerLed)
};
