/*
 * Draws one named rack knob. drawRackKnob derives the centre and diameter from the slider area and
 * then picks a painter: "hf" goes to drawScrew with the knob's travel; gain, peak, mix and meter
 * with a valid image go to drawImageKnob; every other case goes to drawProceduralKnob with radii
 * chosen by name. Both rotary painters take their pointer angle from getKnobAngle.
 */
#include "RackKnobPainter.h"

#include "KnobAngles.h"
#include "ProceduralKnob.h"
#include "TovelImageDrawing.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Same screen convention as the procedural knob: 0 points right and angles grow clockwise.
juce::Point<float> polar (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + distance * std::cos (angle), centre.y + distance * std::sin (angle) };
}

// The photographed knob: a fixed outer ring, and the inner disc turned with the value. The
// photograph is upright at 270 degrees, so it is turned by theta - 3*pi/2.
void drawImageKnob (juce::Graphics& g, const juce::Image& image, juce::Point<float> c, float diameter,
                    float theta, bool large)
{
    // Rounded to whole pixels; both image draws below use this same area, so the fixed copy and
    // the turned copy line up exactly.
    const auto imageArea = juce::Rectangle<float> (c.x - diameter / 2.0f, c.y - diameter / 2.0f, diameter, diameter)
                               .toNearestInt()
                               .toFloat();

    // The ring sits just outside the image edge (0.5065 against 0.5 of the diameter), and its
    // width has a floor of 1.55 px or 1 px.
    const float ringRadius = 0.5065f * diameter;
    g.setColour (juce::Colour (0xff30322fu).withAlpha (large ? 0.64f : 0.6f));
    g.drawEllipse (c.x - ringRadius, c.y - ringRadius, 2.0f * ringRadius, 2.0f * ringRadius,
                   large ? std::max (0.0095f * diameter, 1.55f) : std::max (0.012f * diameter, 1.0f));

    // The unrotated copy supplies the fixed outer ring.
    drawImageFitted (g, image, imageArea, 1.0f);

    {
        juce::Graphics::ScopedSaveState save (g);
        const float discRadius = 0.42f * diameter;
        juce::Path disc;
        disc.addEllipse (c.x - discRadius, c.y - discRadius, 2.0f * discRadius, 2.0f * discRadius);
        // Only the inner disc, out to 0.42 of the diameter, of this second copy shows, so only
        // that part turns.
        g.reduceClipRegion (disc);
        // For example theta = 3*pi/2 gives rotation 0, so the photograph is shown as it is.
        g.addTransform (juce::AffineTransform::rotation (theta - 1.5f * pi, c.x, c.y));
        drawImageFitted (g, image, imageArea, 1.0f);
    }

    const float half = diameter / 2.0f;
    g.setColour (juce::Colour (0xfff0eee3u));
    g.drawLine ({ polar (c, theta, (large ? 0.07f : 0.1f) * half), polar (c, theta, (large ? 0.8f : 0.7f) * half) },
                large ? 2.8f : 1.55f);
}

// The HF emphasis control: a slotted screw on a photographed base. The slot turns half a
// turn over the range, horizontal at both ends and upright in the middle.
void drawScrew (juce::Graphics& g, const juce::Image* base, juce::Point<float> c, float diameter, float travel)
{
    const float side = 0.96f * diameter;

    // Five stacked ellipses, from widest to narrowest, lowered by 0.065 side; their alphas add up
    // towards the middle, giving a soft shadow.
    for (int k = 5; k >= 1; --k)
    {
        const float t = static_cast<float> (k) / 5.0f;
        const float spread = (0.016f + 0.03f * t) * side;
        const float halfW = 0.42f * side + spread;
        const float halfH = 0.36f * side + spread;
        g.setColour (juce::Colours::black.withAlpha (0.035f * t));
        g.fillEllipse (c.x - halfW, c.y + 0.065f * side - halfH, 2.0f * halfW, 2.0f * halfH);
    }

    // Without a base image only the shadow, slot and mark are drawn.
    if (base != nullptr)
        drawImageFitted (g, *base, { c.x - side / 2.0f, c.y - side / 2.0f, side, side }, 1.0f);

    // Travel 0 gives pi (slot horizontal), 0.5 gives 3*pi/2 (upright), 1 gives 2*pi (horizontal
    // again).
    const float a = pi * travel + pi;
    const float r = 0.142f * diameter;
    // The two slot ends lie opposite each other, 0.142 diameter from the centre.
    const auto p1 = polar (c, a + pi, r);
    const auto p2 = polar (c, a, r);

    const juce::Point<float> shadowOffset (0.55f, 0.7f);
    g.setColour (juce::Colour (0x6b0d0e0cu));
    g.drawLine ({ p1 + shadowOffset, p2 + shadowOffset }, 0.051f * diameter);

    g.setColour (juce::Colour (0xeb151612u));
    g.drawLine ({ p1, p2 }, 0.031f * diameter);

    const juce::Point<float> highlightOffset (0.35f, 0.45f);
    g.setColour (juce::Colour (0x3dd3cec1u));
    // The thin highlight is shifted up and left of the slot, the opposite side from its shadow.
    g.drawLine ({ p1 - highlightOffset, p2 - highlightOffset }, std::max (0.008f * diameter, 0.35f));

    // Pointer mark on the base, pointing inwards along the slot's direction.
    const auto tip = polar (c, a, 0.44f * diameter);
    const auto baseCentre = polar (c, a, 0.59f * diameter);
    // (-sin a, cos a) is perpendicular to the slot direction, so the triangle's base is 0.17
    // diameter wide across it.
    const juce::Point<float> across (-std::sin (a) * 0.085f * diameter, std::cos (a) * 0.085f * diameter);

    juce::Path mark;
    mark.startNewSubPath (tip);
    mark.lineTo (baseCentre + across);
    mark.lineTo (baseCentre - across);
    mark.closeSubPath();
    g.setColour (juce::Colour (0xe6343633u));
    g.fillPath (mark);
}
} // namespace

void drawRackKnob (juce::Graphics& g, const juce::String& name, float proportion,
                   juce::Rectangle<int> area, const juce::Image* body)
{
    // Leaves a 3 px margin on each side; the values are clamped at 0 so that tiny areas do not
    // give negative sizes.
    const float bw = static_cast<float> (std::max (area.getWidth() - 6, 0));
    const float bh = static_cast<float> (std::max (area.getHeight() - 6, 0));
    const juce::Point<float> c (static_cast<float> (area.getX()) + 3.0f + bw / 2.0f,
                                static_cast<float> (area.getY()) + 3.0f + bh / 2.0f);
    // The smaller side, so the knob fits a non-square area.
    const float diameter = std::min (bw, bh);

    // An invalid image is treated the same as a missing one.
    const bool hasImage = body != nullptr && body->isValid();

    if (name == "hf")
    {
        drawScrew (g, hasImage ? body : nullptr, c, diameter, getKnobTravel (name, proportion));
        return;
    }

    const float theta = getKnobAngle (name, proportion);
    const bool large = name == "gain" || name == "peak";
    const bool photographed = large || name == "mix" || name == "meter";

    if (photographed && hasImage)
    {
        drawImageKnob (g, *body, c, diameter, theta, large);
        return;
    }

    // r1 is 0.3 of the diameter for gain and peak, 0.31 for meter and 0.325 for every other name.
    float r1 = 0.325f * diameter;
    if (large)
        r1 = 0.3f * diameter;
    else if (name == "meter")
        r1 = 0.31f * diameter;

    const float r2 = (large ? 0.88f : 0.92f) * r1;

    drawProceduralKnob (g, c, r1, r2, theta, large, name == "mix");
}
