/*
 * Draws a rack knob entirely in code, with no image. drawProceduralKnob paints layers back to
 * front, each over the last: drop shadow, body, knurled rim, speckle texture, highlight, rim
 * outline, arc, ticks, cap, pointer, hub and the optional ring. createKnurledRimPath builds the
 * wavy rim outline, which is used both as a fill and as a clip. drawSpeckleDisc derives every
 * speck from sines of its loop index, so each paint gives the same pattern and nothing is stored.
 */
#include "ProceduralKnob.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Screen convention: angle 0 points right and angles grow clockwise because y grows downwards; for
// example angle 3*pi/2 at distance 10 from (0, 0) gives (0, -10), straight up.
juce::Point<float> polar (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::cos (angle), centre.y + distance * std::sin (angle) };
}

// Turns a centre and radius into the bounding box that fillEllipse expects.
void fillCircle (juce::Graphics& g, juce::Point<float> c, float radius)
{
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
}

void strokeCircle (juce::Graphics& g, juce::Point<float> c, float radius, float thickness)
{
    g.drawEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius, thickness);
}

// addCentredArc measures angles clockwise from twelve o'clock, not from the x axis as polar does,
// so the two angle systems must not be mixed.
void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float thickness)
{
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness));
}

// Maps sin into 0..1 so it can serve as a repeatable pseudo-random fraction; x = 0 gives 0.5.
float unitSine (float x)
{
    return std::sin (x) / 2.0f + 0.5f;
}
} // namespace

juce::Path createKnurledRimPath (juce::Point<float> centre, float radius, int lobes)
{
    // With 10 or 11 lobes this gives roughly 12 points per lobe, enough for a smooth wave.
    constexpr int points = 128;
    juce::Path path;

    for (int i = 0; i < points; ++i)
    {
        const float a = twoPi * static_cast<float> (i) / static_cast<float> (points);
        // The radius swings by 4.7 percent: with radius 40 the lobes peak at 41.88 and dip to
        // 38.12; at i = 0 the sine is 0, so the path starts exactly at the radius, to the right of
        // centre.
        const auto p = polar (centre, a, radius * (1.0f + 0.047f * std::sin (static_cast<float> (lobes) * a)));

        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    // The closed outline is needed both for fillPath and as a clip region.
    path.closeSubPath();
    return path;
}

void drawSpeckleDisc (juce::Graphics& g, const juce::Path& clip, juce::Point<float> centre, float radius)
{
    // Restores the caller's clip on return, so the rim clip does not limit later drawing.
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (clip);

    // Speck size grows with the radius but never drops below 0.65 px; radius 40 gives 1.13 px.
    const float speck = 0.012f * radius + 0.65f;

    for (int i = 0; i < 96; ++i)
    {
        // Each value below samples a sine at a different frequency of t, so distance, bearing,
        // alpha and colour look unrelated while staying identical on every paint.
        const float t = 19.713f * static_cast<float> (i);
        // Distance runs from 0.12 to 0.88 of the radius.
        const float d = (unitSine (0.61f * t) * 0.76f + 0.12f) * radius;
        const float b = unitSine (1.17f * t) * twoPi;
        const float alpha = unitSine (0.37f * t) * 0.035f + 0.018f;
        const juce::Colour colour (std::sin (1.83f * t) > 0.0f ? 0xffe7e4d8u : 0xff050605u);

        const auto corner = polar (centre, b, d);
        g.setColour (colour.withAlpha (alpha));
        // The point is used as the speck's top-left corner, so each speck sits just right of and
        // below it; the clip trims any that cross the rim.
        g.fillEllipse (corner.x, corner.y, speck, speck);
    }

    // One faint colour is shared by all 18 streaks, so it is set once before the loop.
    g.setColour (juce::Colour (0x09d7d3c4u));

    for (int i = 0; i < 18; ++i)
    {
        const float t = 13.37f * static_cast<float> (i);
        const float d = (unitSine (t) * 0.45f + 0.2f) * radius;
        const auto start = polar (centre, t, d);
        const float length = (unitSine (0.71f * t) * 0.12f + 0.05f) * radius;
        // Streaks run rightwards, with a vertical tilt of at most 2 percent of the radius.
        const juce::Point<float> end (start.x + length, start.y + 0.02f * radius * std::sin (0.77f * t));
        g.drawLine ({ start, end }, 0.45f);
    }
}

void drawProceduralKnob (juce::Graphics& g, juce::Point<float> c, float r1, float r2,
                         float theta, bool large, bool mixRing)
{
    // Body.
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x52)));
    // The shadow disc is offset down by 0.11 r1 and drawn before the body, so only its lower edge
    // shows.
    fillCircle (g, { c.x, c.y + 0.11f * r1 }, r1);
    g.setColour (juce::Colour (0xff151716u));
    fillCircle (g, c, r1);
    g.setColour (juce::Colour (0xb8a5a197u));
    strokeCircle (g, c, r1, 1.35f);
    g.setColour (juce::Colour (0xff050605u));
    strokeCircle (g, c, 0.9f * r1, 1.1f);

    // Knurled rim with its face texture and a soft top-left highlight.
    const auto rim = createKnurledRimPath (c, r2, large ? 11 : 10);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4e514eu), c.x - 0.65f * r2, c.y - r2,
                                             juce::Colour (0xff080909u), c.x + r2, c.y + r2, false));
    g.fillPath (rim);

    // Clipped to the rim, so the specks follow its wavy outline.
    drawSpeckleDisc (g, rim, c, r2);

    {
        // Scoped so that the highlight's clip ends before the rim outline is stroked over the
        // edge.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (rim);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x4cf6f2e5u), c.x - 0.38f * r2, c.y - 0.56f * r2,
                                                 juce::Colour (0x00b5b3aau), c.x + 0.42f * r2, c.y + 0.24f * r2, true));
        // This ellipse lies up and to the left of centre, and the radial gradient fades to
        // transparent, giving a top-left sheen.
        g.fillEllipse (c.x - 0.9f * r2, c.y - 0.92f * r2, 1.44f * r2, 1.18f * r2);
    }

    g.setColour (juce::Colour (0xff050605u));
    g.strokePath (rim, juce::PathStrokeType (1.85f));

    // Arc angles below are clockwise from twelve o'clock (addCentredArc's convention).
    g.setColour (juce::Colour (0x57d9d5c7u));
    // This arc is fixed and does not move with theta.
    strokeArc (g, c, 0.86f * r2, 3.5081117f, 4.9567351f, large ? 1.7f : 1.1f);

    // Knurl ticks, alternating dark and light.
    const int ticks = large ? 72 : 42;
    const float tickThickness = large ? 1.1f : 0.85f;
    for (int i = 0; i < ticks; ++i)
    {
        // Ticks are spaced evenly and alternate colour by parity; both counts are even, so the
        // alternation also holds across the last and first tick.
        const float a = twoPi * static_cast<float> (i) / static_cast<float> (ticks);
        g.setColour (juce::Colour ((i % 2) != 0 ? 0x61111311u : 0x6195958du));
        g.drawLine ({ polar (c, a, 0.97f * r2), polar (c, a, 0.83f * r2) }, tickThickness);
    }

    // Cap.
    const float cap = 0.68f * r2;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5b5d59u), c.x - cap, c.y - cap,
                                             juce::Colour (0xff202220u), c.x + cap, c.y + cap, false));
    fillCircle (g, c, cap);
    g.setColour (juce::Colour (0xff080a09u));
    strokeCircle (g, c, cap, 1.15f);
    g.setColour (juce::Colour (0x1cb7b4a8u));
    strokeCircle (g, c, 0.82f * cap, 0.75f);
    g.setColour (juce::Colour (0x1cffffffu));
    strokeArc (g, c, 0.8f * cap, 3.5255651f, 5.2010813f, 1.35f);

    // Pointer with its shadow.
    const auto inner = polar (c, theta, 0.06f * r2);
    // The pointer runs from 0.06 r2 out to 0.78 r2 (large) or 0.67 r2.
    const auto outer = polar (c, theta, (large ? 0.78f : 0.67f) * r2);
    // A fixed pixel offset, not scaled with the knob.
    const juce::Point<float> shadowOffset (1.1f, 1.8f);

    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x8c)));
    g.drawLine ({ inner + shadowOffset, outer + shadowOffset }, large ? 4.2f : 2.5f);
    g.setColour (juce::Colour (0xfff0eee3u));
    g.drawLine ({ inner, outer }, large ? 3.0f : 1.7f);

    g.setColour (juce::Colour (0xff262827u));
    // The hub is drawn after the pointer so that it covers the pointer's inner end.
    fillCircle (g, c, 0.085f * r2);

    if (mixRing)
    {
        g.setColour (juce::Colour (0x94d8d3c1u));
        // Sized from the body radius r1; with r2 = 0.92 r1 for "mix", this ring lies at about 0.85
        // r2.
        strokeCircle (g, c, 0.78f * r1, 0.8f);
    }
}
