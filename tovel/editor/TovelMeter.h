#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <optional>

class TovelAudioProcessor;

// The moving-needle VU meter. The printed face belongs to the backplate; this component
// draws what moves over it: the backlight (and its dark veil when switched off), the
// needle, and the hidden gesture's sweep across the scale.
//
// Every 16 ms the timer reads the processor's meters and the raw `meter` and `power`
// values, moves the needle with mode- and direction-dependent ballistics and glides the
// backlight. The animations advance by a fixed 1/60 s per tick, so a late timer slows the
// needle down instead of making it jump. A tick repaints what it changed: the whole meter
// while the backlight glides or the hidden animation runs, otherwise the needle's old and
// new place, and nothing while the needle rests.
class TovelMeter : public juce::Component,
                   public juce::Timer
{
public:
    // Looks the `meter` and `power` parameters up in the processor's tree.
    explicit TovelMeter (TovelAudioProcessor& processor);

    // Binds the mode and power sources explicitly; either may be null (mode then stays at
    // gain reduction; a missing power switch counts as powered).
    TovelMeter (TovelAudioProcessor& processor,
                std::atomic<float>* meterModeSource,
                std::atomic<float>* powerSource);

    ~TovelMeter() override;

    void paint (juce::Graphics& g) override;

    // One step of the ballistics; public so that the caller (and tests) can drive it.
    void timerCallback() override;

    // Replaces the millisecond clock of the hidden animation (by default
    // Time::getMillisecondCounterHiRes). easterEggStartMs must come from the same clock.
    void setClock (std::function<double()> newClock);

    // Seconds since the hidden animation started, 0 when it is not running.
    float getEasterEggSeconds() const;

    // The code layer "vuBacklight" in this component's coordinates.
    juce::Rectangle<float> mapLayerToMeterRect() const;

    // The angle at which the needle is drawn: the ballistic angle, or during the hidden
    // animation its choreography around it (without the layout's rotation).
    float getDrawnNeedleAngle() const;

    float getNeedleAngle() const noexcept { return needleAngle; }
    float getBacklightLevel() const noexcept { return backlightLevel; }
    int getDisplayMode() const noexcept { return displayMode; }
    float getModeChangeTime() const noexcept { return modeChangeTime; }

    // Set by the editor to start the hidden animation; the meter clears the flag itself
    // once the animation has run its course.
    bool easterEggActive = false;
    double easterEggStartMs = 0.0;

    static constexpr int timerIntervalMs = 16;
    static constexpr float easterEggDuration = 4.35f;

private:
    // What a paint shows that a tick can change.
    struct ShownState
    {
        float needleAngle;
        float backlight;
        bool animating;
    };

    // The needle at a drawn angle, in the meter's coordinates.
    struct Needle
    {
        juce::Path outline;
        juce::Line<float> highlight;
        float highlightWidth = 0.0f;
    };

    ShownState getShownState() const;
    void repaintChanges (const ShownState& before);
    std::optional<Needle> makeNeedle (float drawnAngle) const;
    juce::Rectangle<int> getNeedleArea (float drawnAngle) const;

    bool readPowerOn() const noexcept;
    void drawBacklight (juce::Graphics& g) const;
    void drawEasterEggScale (juce::Graphics& g) const;
    void drawNeedle (juce::Graphics& g, bool powerOn) const;

    TovelAudioProcessor& audioProcessor;
    std::atomic<float>* meterModeValue = nullptr;
    std::atomic<float>* powerValue = nullptr;

    float needleAngle;
    float backlightLevel = 1.0f;
    int displayMode = 1;
    float modeChangeTime = 0.0f;

    std::function<double()> clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelMeter)
};
