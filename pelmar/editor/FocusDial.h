#pragma once

#include "PelmarAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The large central dial: threshold on the upper arc and range on the lower arc, each
// with a draggable handle, the input level and gain reduction drawn on the same arcs,
// two readouts in the middle and, while enabled, the particle layer inside the ring.
//
// The editor assigns the two parameters once and pushes the public display values on
// every timer tick; the dial reads nothing from the processor itself and writes only
// through the parameters' change gestures. Everything runs on the message thread.
class NewProjectAudioProcessorEditor::FocusDial final : public juce::Component
{
public:
    // Milliseconds of a monotonic clock; Time::getMillisecondCounterHiRes by default.
    using Clock = std::function<double()>;

    FocusDial();
    ~FocusDial() override;

    // Replaces the time source of the animation, the send throttle and the handle
    // highlights, and restarts the animation from the new clock's current time.
    void setClock (Clock newClock);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    juce::RangedAudioParameter* thresholdParameter = nullptr;
    juce::RangedAudioParameter* rangeParameter = nullptr;

    int dragMode = 0; // 0 idle, 1 threshold, 2 range

    float thresholdDb = -60.0f;
    float rangeDb = 0.0f;
    float levelDb = -60.0f;
    float dialGainReductionDb = 0.0f;
    float activity = 0.0f;
    float reductionAmount = 0.0f;
    bool particlesEnabled = true;

    // Where the scale label at the given step (0 for "-60" .. 4 for "0") of the upper or
    // lower arc is drawn: the box its text is centred in, for the dial's current size.
    juce::Rectangle<float> getScaleLabelBox (int step, bool upperArc) const;
    static const juce::String& scaleLabelText (int step);

private:
    struct Geometry
    {
        float s, cx, cy, r;
        juce::Point<float> centre() const { return { cx, cy }; }
        juce::Point<float> pointAt (float angleDegrees, float radius) const;
    };

    // The last value sent to one parameter and when, for the send throttle. Each
    // parameter keeps its own, so a send to one never suppresses a send to the other.
    struct SendRecord
    {
        float value = -1.0f;
        double timeMs = 0.0;
    };

    double now() const;
    Geometry getDialGeometry() const;
    float thresholdAngle() const;
    float rangeAngle() const;
    float angleAtPoint (juce::Point<float> p) const;
    int hitTestHandle (juce::Point<float> p) const;
    void updateDrag (juce::Point<float> p);
    void sendParameterValue (juce::RangedAudioParameter& parameter, float db, bool forced);
    void markTouched (int which);
    float highlightLevel (int which) const;
    juce::RangedAudioParameter* parameterFor (int which) const;
    SendRecord& sendRecordFor (const juce::RangedAudioParameter& parameter);
    void beginDragGesture (juce::RangedAudioParameter& parameter);
    void endDragGesture();

    void drawArcSegment (juce::Graphics&, const Geometry&, float fromDegrees, float toDegrees,
                         float fraction, juce::Colour, float width) const;
    void drawTrackArcs (juce::Graphics&, const Geometry&, float fromDegrees, float toDegrees) const;
    void drawTicks (juce::Graphics&, const Geometry&, float fromDegrees, float toDegrees, juce::Colour) const;
    void drawScaleLabel (juce::Graphics&, const Geometry&, float angleDegrees, const juce::String&, juce::Colour) const;
    juce::Rectangle<float> scaleLabelBox (const Geometry&, float angleDegrees, const juce::String&) const;
    void drawHandle (juce::Graphics&, const Geometry&, float angleDegrees, juce::Colour) const;
    void drawCentreReadouts (juce::Graphics&, const Geometry&, float thresholdValue, float rangeValue,
                             float animationTime) const;
    void drawReadout (juce::Graphics&, float x, float y, const juce::String& caption, float value,
                      juce::Colour, float phase, float highlight, float s, float glow, float animationTime) const;
    static void drawParticles (juce::Graphics&, juce::Point<float> centre, float r, float s,
                               float activity, float reductionAmount, float animationTime,
                               float thresholdFade, float rangeFade,
                               float thresholdHighlight, float rangeHighlight);

    Clock clock;
    double thresholdTouchMs = -10000.0;
    double rangeTouchMs = -10000.0;
    SendRecord thresholdSend, rangeSend;
    float dragValue = 0.0f;
    float dragStartAngle = 0.0f;
    float thresholdFade = 1.0f;
    float rangeFade = 0.0f;
    float thresholdHighlight = 0.0f;
    float rangeHighlight = 0.0f;
    double startTimeMs = 0.0;

    // The parameter whose drag gesture is open, so that it is always ended: on release,
    // on a second press before the release, and when the dial is destroyed mid-drag.
    juce::RangedAudioParameter* gestureParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FocusDial)
};
