/*
 * Paints the dial back to front: each arc's dark track with its meter (input level above, gain
 * reduction below), then the particle layer, ticks, scale labels, both handles and the two centre
 * readouts, each layer covering the earlier ones. paint also advances the smoothed fades and
 * highlights, so their speed follows the repaint rate, and reads the clock for the animation time.
 * Every size is multiplied by the geometry scale s, so the whole face shrinks and grows with the
 * component's width.
 */
#include "FocusDial.h"
#include "PelmarFonts.h"

#include <cmath>

using FocusDial = NewProjectAudioProcessorEditor::FocusDial;

namespace
{
const juce::Colour levelBelowThresholdColour { 0xe083d7a7 };
const juce::Colour levelAboveThresholdColour { 0xeb4eb9dd };
const juce::Colour gainReductionColour { 0xe0d8b765 };
const juce::Colour thresholdColour { 0xff8ee0ae };
const juce::Colour rangeColour { 0xffd8b765 };

float clamp01 (float x)
{
    return juce::jlimit (0.0f, 1.0f, x);
}

void fillRoundedRect (juce::Graphics& g, juce::Rectangle<float> r, float corner,
                      const juce::AffineTransform& t)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    g.fillPath (p, t);
}
} // namespace

void FocusDial::paint (juce::Graphics& g)
{
    const auto geo = getDialGeometry();
    const auto s = geo.s;
    // Fractions along each arc: a -30 dB threshold gives 0.5, a 15 dB range 0.25.
    const auto thrFrac = clamp01 ((thresholdDb + 60.0f) / 60.0f);
    const auto rngFrac = clamp01 (rangeDb / 60.0f);

    // The smoothing runs once per paint; the editor repaints at a steady rate.
    thresholdFade += ((1.0f - thrFrac) - thresholdFade) * 0.085f;
    // Each paint closes a fixed share of the gap to its target; thresholdFade heads for 1 -
    // thrFrac, so it is 1 at -60 dB and 0 at 0 dB, and a target dropping from 1 to 0 leaves it at
    // 0.915 after one paint.
    rangeFade += (rngFrac - rangeFade) * 0.095f;
    thresholdHighlight += (highlightLevel (1) - thresholdHighlight) * 0.12f;
    rangeHighlight += (highlightLevel (2) - rangeHighlight) * 0.12f;

    // Never show a negative zero in the range readout.
    const auto rangeReadout = rangeDb < 0.05f ? 0.0f : -rangeDb;

    drawTrackArcs (g, geo, 188.0f, 352.0f);

    const auto lvl = clamp01 ((levelDb + 60.0f) / 60.0f);
    // The level is split at the threshold: a -15 dB level under a -30 dB threshold (0.75 against
    // 0.5) is drawn from 188 to 270 degrees in the below colour and from 270 to 311 in the above
    // colour.
    if (lvl > 0.0001f)
    {
        drawArcSegment (g, geo, 188.0f, 352.0f, juce::jmin (thrFrac, lvl), levelBelowThresholdColour, 6.5f * s);

        if (lvl > thrFrac)
            drawArcSegment (g, geo, 188.0f + 164.0f * thrFrac, 188.0f + 164.0f * lvl, 1.0f,
                            levelAboveThresholdColour, 6.5f * s);
    }

    // The direction of the span makes no difference to a track drawn at full fraction.
    drawTrackArcs (g, geo, 172.0f, 8.0f);

    // Gain reduction grows from the 0 dB end like the range handle, so N dB of reduction
    // reaches the handle position of an N dB range.
    const auto gr = clamp01 (-dialGainReductionDb / 60.0f);
    // 15 dB of reduction gives 0.25 and fills 8 to 49 degrees, where a 15 dB range handle sits.
    if (gr > 0.0001f)
        drawArcSegment (g, geo, 8.0f, 172.0f, gr, gainReductionColour, 6.5f * s);

    // Seconds since construction or the last setClock; it drives the particles and the readout
    // pulses.
    const auto animationTime = (float) ((now() - startTimeMs) * 0.001);

    if (particlesEnabled)
        drawParticles (g, geo.centre(), geo.r, s, activity, reductionAmount, animationTime,
                       thresholdFade, rangeFade, thresholdHighlight, rangeHighlight);

    // Ticks and labels come after the particles so the particles never cover them.
    drawTicks (g, geo, 188.0f, 352.0f, juce::Colour (0x809bd8ba));
    drawTicks (g, geo, 172.0f, 8.0f, juce::Colour (0x80d8be81));

    // Labels sit every 41 degrees, a quarter of the arc or 15 dB; the upper row runs clockwise
    // from 188 and the lower anticlockwise from 172, so on both arcs "-60" marks the end where the
    // readout shows -60.
    for (int i = 0; i < 5; ++i)
    {
        drawScaleLabel (g, geo, 188.0f + 41.0f * (float) i, scaleLabelText (i), juce::Colour (0xcca7dfc2));
        drawScaleLabel (g, geo, 172.0f - 41.0f * (float) i, scaleLabelText (i), juce::Colour (0xccd9bf82));
    }

    // Handles follow the labels so a handle parked on a label stays visible.
    drawHandle (g, geo, thresholdAngle(), thresholdColour);
    drawHandle (g, geo, rangeAngle(), rangeColour);

    drawCentreReadouts (g, geo, thresholdDb, rangeReadout, animationTime);
}

void FocusDial::drawArcSegment (juce::Graphics& g, const Geometry& geo, float fromDegrees, float toDegrees,
                                float fraction, juce::Colour colour, float width) const
{
    // Draws this fraction of the sweep from fromDegrees towards toDegrees, which may run either
    // way; 0.0001 or less draws nothing.
    const auto f = clamp01 (fraction);
    if (f <= 0.0001f)
        return;

    // A polyline of about one segment per 4 degrees is cheaper than a true arc.
    const auto sweep = (toDegrees - fromDegrees) * f;
    // The full 164-degree arc gets 41 segments; a short one still gets 2.
    const auto n = juce::jmax (2, juce::roundToInt (std::abs (toDegrees - fromDegrees) * f * 0.25f));

    juce::Path path;
    path.startNewSubPath (geo.pointAt (fromDegrees, geo.r));
    for (int i = 1; i <= n; ++i)
        path.lineTo (geo.pointAt (fromDegrees + sweep * (float) i / (float) n, geo.r));

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void FocusDial::drawTrackArcs (juce::Graphics& g, const Geometry& geo, float fromDegrees, float toDegrees) const
{
    const auto s = geo.s;
    // Three strokes, widest first: a soft shadow, the dark body and a thin line along its middle.
    drawArcSegment (g, geo, fromDegrees, toDegrees, 1.0f, juce::Colour (0x80000000), 13.5f * s);
    drawArcSegment (g, geo, fromDegrees, toDegrees, 1.0f, juce::Colour (0xf707090a), 9.4f * s);
    drawArcSegment (g, geo, fromDegrees, toDegrees, 1.0f, juce::Colour (0x66455052), 1.3f * s);
}

void FocusDial::drawTicks (juce::Graphics& g, const Geometry& geo, float fromDegrees, float toDegrees,
                           juce::Colour colour) const
{
    const auto s = geo.s;
    g.setColour (colour);

    // 17 ticks 10.25 degrees apart; every fourth, both ends included, is a thicker major tick that
    // starts just inside the ring and lines up with a scale label.
    for (int i = 0; i <= 16; ++i)
    {
        const auto a = fromDegrees + (toDegrees - fromDegrees) * (float) i / 16.0f;
        const auto major = i % 4 == 0;
        const auto inner = geo.pointAt (a, major ? geo.r - 1.5f * s : geo.r + 4.0f * s);
        const auto outer = geo.pointAt (a, geo.r + 11.0f * s);
        g.drawLine ({ inner, outer }, major ? 1.45f * s : 0.8f * s);
    }
}

const juce::String& FocusDial::scaleLabelText (int step)
{
    static const juce::String texts[] = { "-60", "-45", "-30", "-15", "0" };
    // Steps out of range clamp to the ends.
    return texts[juce::jlimit (0, 4, step)];
}

juce::Rectangle<float> FocusDial::getScaleLabelBox (int step, bool upperArc) const
{
    const auto i = (float) juce::jlimit (0, 4, step);
    return scaleLabelBox (getDialGeometry(), upperArc ? 188.0f + 41.0f * i : 172.0f - 41.0f * i, scaleLabelText (step));
}

juce::Rectangle<float> FocusDial::scaleLabelBox (const Geometry& geo, float angleDegrees, const juce::String& text) const
{
    auto a = angleDegrees;
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;

    // Labels at the top sit closer to the ring, where the tick marks leave room.
    const auto s = geo.s;
    const auto radius = (a > 248.0f && a < 292.0f) ? geo.r + 18.0f * s : geo.r + 29.0f * s;
    const auto centre = geo.pointAt (a, radius);
    const auto box = juce::Rectangle<float> (43.0f * s, 18.0f * s).withCentre (centre);

    // In a small dial the side labels reach past its edges, where a "-60" would lose its
    // minus sign to the clipping: such a label moves inwards just far enough to read whole.
    constexpr float margin = 1.0f;
    const auto halfText = pelmar::makeBoldFont (10.0f * s).getStringWidthFloat (text) / 2.0f;
    // Measured in the font drawScaleLabel uses: a 24-pixel text centred at x = 10 overhangs the
    // 1-pixel margin by 1 - (10 - 12) = 3, so its box moves 3 pixels right.
    const auto overLeft = margin - (centre.x - halfText);
    const auto overRight = (centre.x + halfText) - ((float) getWidth() - margin);

    if (overLeft > 0.0f)
        return box.translated (overLeft, 0.0f);
    if (overRight > 0.0f)
        return box.translated (-overRight, 0.0f);
    return box;
}

void FocusDial::drawScaleLabel (juce::Graphics& g, const Geometry& geo, float angleDegrees,
                                const juce::String& text, juce::Colour colour) const
{
    g.setColour (colour);
    g.setFont (pelmar::makeBoldFont (10.0f * geo.s));
    g.drawText (text, scaleLabelBox (geo, angleDegrees, text), juce::Justification::centred, true);
}

void FocusDial::drawHandle (juce::Graphics& g, const Geometry& geo, float angleDegrees, juce::Colour colour) const
{
    const auto s = geo.s;
    const auto ringPoint = geo.pointAt (angleDegrees, geo.r);

    // The handle's long axis lies along the radius.
    const auto t = juce::AffineTransform::rotation (juce::degreesToRadians (angleDegrees + 90.0f))
                       .translated (ringPoint);

    // The shadow is the shape slightly enlarged, offset down and right in screen space because
    // that offset is applied after the rotation.
    g.setColour (juce::Colour (0x8a000000));
    fillRoundedRect (g, { -7.0f * s, -19.0f * s, 14.0f * s, 38.0f * s }, 4.0f * s, t.translated (1.5f * s, 2.0f * s));

    // Outlined body, then a stripe in the handle's colour along its long axis and a short light
    // bar across the middle, marking the point on the ring.
    juce::Path body;
    body.addRoundedRectangle (juce::Rectangle<float> (-6.0f * s, -17.5f * s, 12.0f * s, 35.0f * s), 3.5f * s);
    g.setColour (juce::Colour (0xff252e32));
    g.fillPath (body, t);
    g.setColour (juce::Colour (0xe6697477));
    g.strokePath (body, juce::PathStrokeType (s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), t);

    g.setColour (colour.brighter (0.1f));
    fillRoundedRect (g, { -1.4f * s, -12.0f * s, 2.8f * s, 24.0f * s }, 1.4f * s, t);

    g.setColour (juce::Colour (0x52ffffff));
    fillRoundedRect (g, { -4.8f * s, -1.3f * s, 9.6f * s, 2.6f * s }, 1.3f * s, t);
}

void FocusDial::drawCentreReadouts (juce::Graphics& g, const Geometry& geo, float thresholdValue,
                                    float rangeValue, float animationTime) const
{
    // With particles off the glow is 0, so neither readout gets a halo, blobs or glow-driven
    // growth.
    const auto glow = particlesEnabled ? clamp01 (0.34f * reductionAmount + 0.78f * activity) : 0.0f;

    drawReadout (g, geo.cx, geo.cy - 0.255f * geo.r, "THR", thresholdValue, thresholdColour, 0.0f,
                 thresholdHighlight, geo.s, glow, animationTime);
    // The 2.1 phase keeps the range readout's pulse out of step with the threshold's.
    drawReadout (g, geo.cx, geo.cy + 0.3f * geo.r, "RANGE", rangeValue, rangeColour, 2.1f,
                 rangeHighlight, geo.s, glow, animationTime);
}

void FocusDial::drawReadout (juce::Graphics& g, float x, float y, const juce::String& caption, float value,
                             juce::Colour colour, float phase, float highlight, float s, float glow,
                             float animationTime) const
{
    const auto w = 156.0f * s;
    const auto h = 86.0f * s;
    const auto left = x - w / 2.0f;
    const auto top = y - h / 2.0f;
    // Swings between 0 and 1 at 2.8 radians per second, about once every 2.24 seconds.
    const auto pulse = 0.5f + 0.5f * std::sin (2.8f * animationTime + phase);
    const auto hl = particlesEnabled ? clamp01 (highlight) : 0.0f;

    // Halo and blobs appear only with particles on; the text below is always drawn.
    if (particlesEnabled)
    {
        const auto a = (0.085f + 0.035f * pulse) * glow + 0.035f + 0.07f * hl;
        juce::ColourGradient halo (colour.withAlpha (a), x, y, colour.withAlpha (0.0f), left + w, top + h, true);
        halo.addColour (0.46, colour.withAlpha (0.26f * a));
        halo.addColour (0.86, colour.withAlpha (0.035f * a));
        g.setGradientFill (halo);
        g.fillEllipse (left - 4.0f * s, top - 2.0f * s, w + 8.0f * s, h + 4.0f * s);

        const auto b = (1.7f + 2.2f * glow + 0.55f * pulse + 1.15f * hl) * s;
        for (int i = 0; i < 4; ++i)
        {
            const auto fi = (float) i;
            // Each blob has its own speed and offset, and its vertical motion runs at 0.78 of the
            // horizontal, so each traces its own path around the number.
            const auto ph = (1.25f + 0.17f * fi) * animationTime + phase + 1.72f * fi;
            const auto bx = x + std::cos (ph) * w * (0.42f + 0.018f * fi);
            const auto by = y + std::sin (0.78f * ph) * h * 0.28f;

            juce::ColourGradient blob (colour.withAlpha (0.3f + 0.46f * glow + 0.26f * hl), bx, by,
                                       colour.withAlpha (0.0f), bx + 3.4f * b, by, true);
            blob.addColour (0.52, colour.withAlpha ((1.0f - 0.12f * fi) * (0.1f + 0.22f * glow)));
            g.setGradientFill (blob);
            const auto outer = 5.8f * b;
            g.fillEllipse (bx - outer / 2.0f, by - outer / 2.0f, outer, outer);

            g.setColour (juce::Colours::white.withAlpha (0.34f + 0.36f * glow + 0.25f * hl));
            const auto core = 1.35f * b;
            g.fillEllipse (bx - core / 2.0f, by - core / 2.0f, core, core);
        }
    }

    const auto captionFont = pelmar::makeBoldFont ((13.2f + 0.8f * hl) * s);
    const auto valueFont = pelmar::makeBoldFont ((38.0f + 2.5f * glow + 2.2f * hl) * s);
    const auto valueText = juce::String ((double) value, 0);
    const auto centred = juce::Justification::centred;

    // Each text gets a dark copy offset down and right as a shadow before the main copy; the value
    // also gets a coloured tint one s higher.
    g.setFont (captionFont);
    g.setColour (juce::Colour (0x85000000));
    g.drawText (caption, juce::Rectangle<float> (left + s, y - 41.0f * s, w, 17.0f * s), centred, true);
    g.setColour (colour.withAlpha (0.88f + 0.12f * glow));
    g.drawText (caption, juce::Rectangle<float> (left, y - 42.0f * s, w, 17.0f * s), centred, true);

    g.setFont (valueFont);
    g.setColour (juce::Colour (0x94000000));
    g.drawText (valueText, juce::Rectangle<float> (left + 1.8f * s, y - 23.0f * s, w, 45.0f * s), centred, true);
    g.setColour (juce::Colour (0xffeef4f6).withAlpha (0.94f + 0.05f * hl));
    g.drawText (valueText, juce::Rectangle<float> (left, y - 25.0f * s, w, 45.0f * s), centred, true);
    g.setColour (colour.withAlpha (0.18f + 0.2f * glow + 0.23f * hl));
    g.drawText (valueText, juce::Rectangle<float> (left, y - 26.0f * s, w, 45.0f * s), centred, true);

    g.setFont (pelmar::makeBoldFont (11.0f * s));
    g.setColour (juce::Colour (0xff8fa0a8).withAlpha (0.68f + 0.22f * hl));
    g.drawText ("dB", juce::Rectangle<float> (left, y + 25.0f * s, w, 13.0f * s), centred, true);
}
