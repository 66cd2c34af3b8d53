#pragma once

#include "editor/RackLookAndFeel.h"
#include "editor/TovelAnimatedKnob.h"
#include "editor/TovelAnimatedToggle.h"
#include "editor/TovelEasterEggOverlay.h"
#include "editor/TovelEditorGeometry.h"
#include "editor/TovelMeter.h"
#include "editor/TovelPowerButton.h"
#include "editor/TovelPowerLed.h"
#include "editor/TovelReadoutField.h"
#include "engine/TovelAudioProcessor.h"

#include "../../common/BraskCachedLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The compressor's editor: the photographed rack panel laid out on a 3:1 design canvas,
// with five knobs, the compress/limit and power switches, the power lamp, the VU meter and
// four typed-value fields, all bound to the processor's parameters. It reads nothing of
// the processor but its parameter tree and its meter values.
//
// The window opens at a size that fits the primary display, may be enlarged by the host
// up to 1728 x 576 at a fixed 3:1 aspect, but never shrinks below its opening size.
// Three quick clicks on the top left of the panel start a hidden animation.
class TovelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TovelAudioProcessorEditor (TovelAudioProcessor& processor);
    ~TovelAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void setScaleFactor (float newScale) override;

    // The area of the hidden gesture for the editor's current size.
    juce::Rectangle<float> getEasterEggHotspot() const noexcept;

    // The size a new editor opens at on this desktop.
    static EditorSize computeInitialEditorSize();

    // The texts of the four painted value boxes, from the knobs' current values.
    struct ValueBoxTexts
    {
        juce::String hf, gain, mix, peak;
    };
    ValueBoxTexts getValueBoxTexts() const;

    // Replaces the millisecond clock of the hidden gesture (by default
    // Time::getMillisecondCounterHiRes); the VU meter follows the same clock, so its
    // animation is timed from the start times the editor gives it.
    void setClock (std::function<double()> newClock);

    // The version shown on the panel, the one the module reports to the host.
    static const char* const versionText;

protected:
    // Paints the panel from the backplate photograph, or entirely in code when it is null.
    void paintPanel (juce::Graphics& g, const juce::Image& backplate);

private:
    friend struct TovelEditorProbe; // tests reach the widgets through it

    static void setupKnob (juce::Slider& knob, const juce::String& name, double maximum, double step, double defaultValue);
    void knobRepaintCallback();
    void powerLedFollower (bool isOn);
    void startEasterEgg();
    void paintBackplate (juce::Graphics& g, juce::Rectangle<float> canvas);

    TovelAudioProcessor& audioProcessor;

    std::unique_ptr<RackLookAndFeel> rackLookAndFeel;
    std::unique_ptr<TovelMeter> vuMeter;
    std::unique_ptr<TovelEasterEggOverlay> easterEggOverlay;
    std::unique_ptr<TovelPowerLed> powerLed;
    std::unique_ptr<TovelReadoutField> hfReadout, gainReadout, mixReadout, peakReadout;

    TovelAnimatedKnob gainKnob, peakKnob, mixKnob, meterModeKnob, hfKnob;
    TovelAnimatedToggle compLimitToggle;
    std::unique_ptr<TovelPowerButton> powerButton;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<SliderAttachment> gainAttachment, peakAttachment, mixAttachment, meterAttachment, emphasisAttachment;
    std::unique_ptr<ButtonAttachment> compLimitAttachment, powerAttachment;

    double lastClickMs = 0.0;
    int clickCount = 0;

    std::function<double()> clock;

    // The black surround and the backplate at the window's size, rendered once per size.
    brask::CachedLayer backplateLayer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelAudioProcessorEditor)
};
