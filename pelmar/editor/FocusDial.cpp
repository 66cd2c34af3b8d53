/*
 * Turns presses, drags and wheel turns on the dial into whole-dB changes of the threshold and
 * range parameters. mouseDown picks a handle and opens a change gesture, mouseDrag moves the value
 * by the angle the pointer turns through, and mouseUp closes it; gestureParameter holds the one
 * open gesture so that every exit path ends it. Sends pass a per-parameter throttle, and touch
 * times feed the handle highlights, all timed by the replaceable clock. Angles are degrees
 * measured clockwise from the right, since screen y grows downwards.
 */
#include "FocusDial.h"

#include <cmath>
#include <utility>

using FocusDial = NewProjectAudioProcessorEditor::FocusDial;

namespace
{
// Each arc spans 164 degrees for 60 dB.
constexpr float arcSpanDegrees = 164.0f;
// Threshold runs from -60 dB at 188 degrees over the top to 0 dB at 352, and range from 0 dB at 8
// degrees under the bottom to 60 dB at 172; a -30 dB threshold sits at 270, straight up, and a 30
// dB range at 90, straight down.
constexpr float thresholdStartDegrees = 188.0f;
constexpr float rangeStartDegrees = 8.0f;
constexpr float decibelsPerArc = 60.0f;

// An unchanged value is repeated at most this often during a drag.
constexpr double sendIntervalMs = 24.0;
constexpr float sameValueTolerance = 0.0015f;

// A touch lights a handle up and fades over this long.
constexpr double touchFadeMs = 260.0;

// One correction only, which is enough for inputs from -360 up to but not including 720.
float wrapDegrees (float a)
{
    if (a < 0.0f)
        a += 360.0f;
    else if (a >= 360.0f)
        a -= 360.0f;
    return a;
}
} // namespace

juce::Point<float> FocusDial::Geometry::pointAt (float angleDegrees, float radius) const
{
    const auto a = juce::degreesToRadians (angleDegrees);
    return { cx + radius * std::cos (a), cy + radius * std::sin (a) };
}

FocusDial::FocusDial()
    : clock ([] { return juce::Time::getMillisecondCounterHiRes(); })
{
    startTimeMs = now();
}

FocusDial::~FocusDial()
{
    endDragGesture();
}

void FocusDial::setClock (Clock newClock)
{
    if (newClock == nullptr)
        newClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    clock = std::move (newClock);
    startTimeMs = now();
}

double FocusDial::now() const
{
    return clock();
}

FocusDial::Geometry FocusDial::getDialGeometry() const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // A 340 by 340 dial gives s = 1, a 10-pixel margin, centre (170, 168) and radius 320 x 0.433,
    // about 138.6.
    const auto s = juce::jlimit (0.72f, 1.24f, width / 340.0f);
    const auto w = juce::jmax (0.0f, width - 20.0f * s);
    const auto h = juce::jmax (0.0f, height - 20.0f * s);
    return { s, 10.0f * s + w / 2.0f, 10.0f * s + h / 2.0f - 2.0f * s, juce::jmin (w, h) * 0.98f * 0.442f };
}

float FocusDial::thresholdAngle() const
{
    const auto fraction = juce::jlimit (0.0f, 1.0f, (thresholdDb + decibelsPerArc) / decibelsPerArc);
    return wrapDegrees (thresholdStartDegrees + arcSpanDegrees * fraction);
}

float FocusDial::rangeAngle() const
{
    const auto fraction = juce::jlimit (0.0f, 1.0f, rangeDb / decibelsPerArc);
    return wrapDegrees (rangeStartDegrees + arcSpanDegrees * fraction);
}

float FocusDial::angleAtPoint (juce::Point<float> p) const
{
    const auto g = getDialGeometry();
    // Radians to degrees, then folded into [0, 360) to match the handle angles.
    auto a = std::atan2 (p.y - g.cy, p.x - g.cx) * 57.2957764f;
    return a < 0.0f ? a + 360.0f : a;
}

int FocusDial::hitTestHandle (juce::Point<float> p) const
{
    const auto g = getDialGeometry();
    const auto d1 = p.getDistanceFrom (g.pointAt (thresholdAngle(), g.r));
    const auto d2 = p.getDistanceFrom (g.pointAt (rangeAngle(), g.r));
    const auto grabRadius = 35.0f * g.s;

    if (d1 <= grabRadius || d2 <= grabRadius)
        return d2 <= d1 ? 2 : 1; // a tie goes to range

    const auto dc = p.getDistanceFrom (g.centre());
    // Failing a handle, the press must fall in a band from 22 s inside to 40 s outside the ring
    // and on one arc's span; the gaps from 352 to 8 and 172 to 188 degrees select nothing.
    if (dc < g.r - 22.0f * g.s || dc > g.r + 40.0f * g.s)
        return 0;

    const auto a = angleAtPoint (p);
    if (a >= 188.0f && a <= 352.0f)
        return 1;
    if (a >= 8.0f && a <= 172.0f)
        return 2;
    return 0;
}

juce::RangedAudioParameter* FocusDial::parameterFor (int which) const
{
    return which == 1 ? thresholdParameter : which == 2 ? rangeParameter : nullptr;
}

FocusDial::SendRecord& FocusDial::sendRecordFor (const juce::RangedAudioParameter& parameter)
{
    // Any parameter other than the range one shares the threshold record.
    return &parameter == rangeParameter ? rangeSend : thresholdSend;
}

void FocusDial::beginDragGesture (juce::RangedAudioParameter& parameter)
{
    // Closing any open gesture first keeps at most one gesture open.
    endDragGesture();
    parameter.beginChangeGesture();
    gestureParameter = &parameter;
}

void FocusDial::endDragGesture()
{
    if (auto* parameter = std::exchange (gestureParameter, nullptr))
        parameter->endChangeGesture();
}

void FocusDial::mouseDown (const juce::MouseEvent& e)
{
    // A press while a drag is still open (its release never arrived) ends that gesture
    // first, so the host is never left in touch mode.
    endDragGesture();

    const auto p = e.position;
    auto target = hitTestHandle (p);

    if (target == 0)
    {
        const auto g = getDialGeometry();
        // A miss within 1.26 r of the centre still picks an arc: the upper half drives threshold,
        // the lower half range.
        if (p.getDistanceFrom (g.centre()) <= 1.26f * g.r)
            target = p.y < g.cy ? 1 : 2;
    }

    if (e.mods.isAltDown())
    {
        if (auto* parameter = parameterFor (target))
        {
            const auto& range = parameter->getNormalisableRange();
            // The default goes into real units, is snapped and rounded to a whole dB the dial can
            // show, and is then normalised again.
            const auto v = (float) juce::roundToInt (range.snapToLegalValue (
                range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue()))));
            const auto norm = range.convertTo0to1 (range.snapToLegalValue (v));

            parameter->beginChangeGesture();
            (target == 1 ? thresholdDb : rangeDb) = v;
            dragValue = v;
            parameter->setValueNotifyingHost (norm);
            // Recording this send lets a following drag's throttle compare against the reset
            // value.
            auto& record = sendRecordFor (*parameter);
            record.value = norm;
            record.timeMs = now();
            parameter->endChangeGesture();
            markTouched (target);
            repaint();
        }

        // No drag follows an Alt-click, so mouseDrag does nothing until the next press.
        dragMode = 0;
        dragStartAngle = 0.0f;
        return;
    }

    dragMode = target;
    // Dragging is relative: the handle moves by how far the pointer turns, not to where it points,
    // so grabbing it off-centre causes no jump.
    dragStartAngle = angleAtPoint (p);
    dragValue = target == 1 ? thresholdDb : target == 2 ? rangeDb : 0.0f;

    if (auto* parameter = parameterFor (target))
        beginDragGesture (*parameter);

    if (target != 0)
        markTouched (target);
}

void FocusDial::mouseDrag (const juce::MouseEvent& e)
{
    updateDrag (e.position);
}

void FocusDial::mouseUp (const juce::MouseEvent&)
{
    endDragGesture();
    dragMode = 0;
    dragStartAngle = 0.0f;
}

void FocusDial::updateDrag (juce::Point<float> p)
{
    auto* parameter = parameterFor (dragMode);
    if (parameter == nullptr)
        return;

    const auto a = angleAtPoint (p);
    auto delta = a - dragStartAngle;

    // The shorter way round, so crossing 0 degrees is a small step rather than a sweep.
    while (delta > 180.0f)
        delta -= 360.0f;
    while (delta < -180.0f)
        delta += 360.0f;

    // The start angle advances on each event, so delta is the turn since the last one; moving from
    // 359 to 1 degrees gives +2, not -358.
    dragStartAngle = a;

    const auto lo = dragMode == 1 ? -decibelsPerArc : 0.0f;
    const auto hi = dragMode == 1 ? 0.0f : decibelsPerArc;
    // 164 degrees map to 60 dB, so a 41-degree turn is 15 dB; dragValue keeps the unrounded sum,
    // so slow drags of under a dB per event still add up.
    dragValue = juce::jlimit (lo, hi, dragValue + delta / arcSpanDegrees * decibelsPerArc);

    const auto shown = juce::jlimit (lo, hi, (float) juce::roundToInt (dragValue));
    (dragMode == 1 ? thresholdDb : rangeDb) = shown;

    sendParameterValue (*parameter, shown, false);
    repaint();
}

void FocusDial::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto target = hitTestHandle (e.position);
    const auto delta = std::abs (wheel.deltaY) > std::abs (wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    auto* parameter = parameterFor (target);

    if (target == 0 || std::abs (delta) < 0.0001f || parameter == nullptr)
        return;

    // A positive delta makes both readouts go up: threshold rises, range (shown negated) falls.
    auto step = delta > 0.0f ? 1 : -1;
    if (target == 2)
        step = -step;

    // A wheel turn over a handle that is being dragged sends inside the drag's own
    // gesture instead of nesting a second one on the same parameter.
    const auto ownGesture = parameter != gestureParameter;
    if (ownGesture)
        parameter->beginChangeGesture();

    auto& value = target == 1 ? thresholdDb : rangeDb;
    const auto lo = target == 1 ? -decibelsPerArc : 0.0f;
    const auto hi = target == 1 ? 0.0f : decibelsPerArc;
    // One step is one whole dB, clamped to the handle's range.
    value = (float) juce::jlimit ((int) lo, (int) hi, juce::roundToInt (value) + step);

    // Forced, so each wheel step goes out even when the throttle would hold it back.
    sendParameterValue (*parameter, value, true);
    markTouched (target);

    if (ownGesture)
        parameter->endChangeGesture();

    repaint();
}

void FocusDial::sendParameterValue (juce::RangedAudioParameter& parameter, float db, bool forced)
{
    const auto& range = parameter.getNormalisableRange();
    const auto norm = range.convertTo0to1 (range.snapToLegalValue ((float) juce::roundToInt (db)));
    const auto t = now();
    auto& record = sendRecordFor (parameter);

    // Skipped only when the value is unchanged and the last send was within 24 ms; a changed value
    // always goes out, and the initial -1 record lets the first send through.
    if (! forced && std::abs (norm - record.value) <= sameValueTolerance && t - record.timeMs <= sendIntervalMs)
        return;

    parameter.setValueNotifyingHost (norm);
    record.value = norm;
    record.timeMs = t;
}

void FocusDial::markTouched (int which)
{
    (which == 1 ? thresholdTouchMs : rangeTouchMs) = now();
}

float FocusDial::highlightLevel (int which) const
{
    const auto touch = which == 1 ? thresholdTouchMs : rangeTouchMs;
    // c falls linearly from 1 at the touch to 0 after 260 ms and is squared: 130 ms after a touch
    // gives 0.25 x 0.55 = 0.1375, plus 0.24 while that handle is dragged.
    const auto c = juce::jlimit (0.0, 1.0, 1.0 - (now() - touch) / touchFadeMs);
    return (float) juce::jlimit (0.0, 1.0, c * c * 0.55 + (dragMode == which ? 0.24 : 0.0));
}
