#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A transparent layer over the whole editor that plays the hidden gesture's light show for
// 4.35 s around the VU needle's pivot: a broad glow, two fans of glow bars, two expanding
// rings and a pulsing hot spot. It never takes mouse clicks, so the widgets beneath keep
// working while it plays. While idle its timer is stopped and it draws nothing.
class TovelEasterEggOverlay : public juce::Component,
                              public juce::Timer
{
public:
    TovelEasterEggOverlay();
    ~TovelEasterEggOverlay() override;

    void paint (juce::Graphics& g) override;

    // Ends the animation once its run time has passed and repaints in every case, so the
    // last tick clears the picture. Public so that tests can drive it.
    void timerCallback() override;

    // Starts (or restarts from t = 0) the show: sets the flag and start time from the
    // overlay's clock, starts the timer and repaints.
    void startAnimation();

    // Seconds since the start, 0 when not running.
    float getElapsedSeconds() const;

    // Replaces the millisecond clock (by default Time::getMillisecondCounterHiRes). A start
    // time written from outside must come from the same clock.
    void setClock (std::function<double()> newClock);
    double getClockMs() const;

    // Set by the editor to start the show; cleared by the timer when the show is over.
    bool easterEggActive = false;
    double easterEggStartMs = 0.0;

    static constexpr float runSeconds = 4.35f;
    static constexpr int timerIntervalMs = 16;

private:
    void drawGlowBars (juce::Graphics& g, juce::Point<float> pivot, float span, float canvasHeight,
                       float envelope, float progress, bool leftSide) const;

    std::function<double()> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelEasterEggOverlay)
};

// Brightness envelope of the show at t seconds: fades in over 0.16 s and out from 3.42 s
// to 4.35 s.
float easterEggEnvelope (float t) noexcept;

// How far the show has spread at t seconds: 0 until 0.18 s, rising linearly to 1 at 3.48 s.
float easterEggProgress (float t) noexcept;
