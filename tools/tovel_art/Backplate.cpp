/*
 * Builds the fixed backplate image in layers, each painted over the last: the metal field fills
 * every pixel first, then the ears, the baked shadows of the knobs and power lamp, the meter, the
 * face screws, and finally the vector legends and scales through a single Graphics. All positions
 * are given in the editor's canvas units and reach pixels through canvasToBackplate(). Shader
 * layers run the other way, mapping each pixel back to the canvas, so every lighting formula reads
 * in canvas units. The later layers cover the earlier ones, so shadows are drawn before the parts
 * that cast them.
 */
#include "ArtCommon.h"
#include "ArtPieces.h"
#include "PanelGeometry.h"
#include "Shading.h"

// The 2172 x 724 photograph of the grey rack panel: brushed aluminium front with rack
// ears and handles, the printed legends and scales around the controls, and the VU meter
// in its bezel with the printed meter face. The needle, backlight, knobs, levers and lamp
// are drawn over it by the editor, so every scale here follows the editor's geometry.
namespace art
{
namespace
{
using namespace geometry;

// Pixel size of the result; paintMetal visits every pixel of W x H and the meter grain is looked
// up with indices clamped to W - 1 and H - 1.
constexpr int W = 2172;
constexpr int H = 724;

const juce::Colour ink (0xf0191b1a);
const juce::Colour accentRed (0xff8e1714);
const juce::Colour signatureGold (0xff846b31);
const juce::Colour faceInk (0xff1c1b18);
const juce::Colour faceRed (0xffb31f18);

// The plate sits 2 canvas units inside the canvas on every side; outside it the dark rack shows,
// blended in by paintMetal's coverage term.
const auto panelBounds = rect (2.0f, 2.0f, canvasWidth - 4.0f, canvasHeight - 4.0f);

// Signed distance to a rounded rectangle (negative inside).
float roundedRectDistance (float x, float y, juce::Rectangle<float> r, float radius)
{
    // q is how far the point lies beyond the rectangle shrunk by radius on each axis. For r = (0,
    // 0, 100, 50) with radius 10, the centre (50, 25) gives qx = -40 and qy = -15, so the result
    // is -15 - 10 = -25, which is its distance to the top edge. The point (105, 25) gives qx = 15,
    // so 15 - 10 = 5 outside.
    const auto qx = std::abs (x - r.getCentreX()) - (r.getWidth() * 0.5f - radius);
    const auto qy = std::abs (y - r.getCentreY()) - (r.getHeight() * 0.5f - radius);
    const auto outside = std::sqrt (std::max (qx, 0.0f) * std::max (qx, 0.0f) + std::max (qy, 0.0f) * std::max (qy, 0.0f));
    return outside + std::min (std::max (qx, qy), 0.0f) - radius;
}

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path circle (juce::Point<float> c, float radius)
{
    juce::Path p;
    p.addEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
    return p;
}

// Renders a shader given in canvas coordinates over a canvas area of the backplate.
void drawShaderLayer (juce::Image& image, juce::Rectangle<float> canvasArea, int ss,
                      const std::function<Px (float, float)>& shader)
{
    // The canvas area is grown to whole pixels plus a 2 pixel margin for the antialiased fringe,
    // and clipped to the image.
    const auto toPixels = canvasToBackplate();
    const auto fromPixels = toPixels.inverted();
    const auto pixelArea = canvasArea.transformedBy (toPixels).getSmallestIntegerContainer().expanded (2)
                               .getIntersection (image.getBounds());

    const auto layer = renderShader (pixelArea.getWidth(), pixelArea.getHeight(), ss, [&] (float x, float y) {
        // renderShader works in layer-local pixels; adding the layer origin gives backplate
        // pixels, and the inverse transform turns those into canvas points for the shader.
        auto p = juce::Point<float> (x + (float) pixelArea.getX(), y + (float) pixelArea.getY()).transformedBy (fromPixels);
        return shader (p.x, p.y);
    });

    juce::Graphics g (image);
    // The layer carries the shader's alpha, so only covered pixels change the plate underneath.
    g.drawImageAt (layer, pixelArea.getX(), pixelArea.getY());
}

// The brushed front plate, its bevelled edges and the dark rack behind it.
void paintMetal (juce::Image& image)
{
    const auto brushed = brushedField (W, H, 2172);
    // Low-frequency mottling, blurred and normalised, shared by the plate and the rack colour.
    auto clouds = whiteNoise (W, H, 31);
    blur (clouds, 110, 50);
    normalise (clouds);

    const auto fromPixels = canvasToBackplate().inverted();
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int py = 0; py < H; ++py)
    {
        for (int px = 0; px < W; ++px)
        {
            // Pixel centres (+0.5) are mapped to canvas units so the falloffs and bands below stay
            // fixed relative to the panel layout.
            const auto c = juce::Point<float> ((float) px + 0.5f, (float) py + 0.5f).transformedBy (fromPixels);
            const auto X = c.x, Y = c.y;

            // Base level 0.665, darkening by up to 0.045 towards the right and 0.05 towards the
            // bottom, which gives a top-left light.
            auto v = 0.665f - 0.045f * X / canvasWidth - 0.05f * Y / canvasHeight;
            // Light falls off a little towards the ends of the unit.
            const auto across = (X - canvasWidth * 0.5f) / (canvasWidth * 0.5f);
            // across runs from -1 to 1, and its fourth power keeps the middle nearly flat: at
            // across = 0.5 the loss is only 0.0022, against 0.035 at the ends.
            v -= 0.035f * across * across * across * across;
            // Brushed metal throws light back in broad bands across the grain.
            v += 0.03f * std::exp (-std::pow ((X - 700.0f) / 430.0f, 2.0f));
            v += 0.022f * std::exp (-std::pow ((X - 1680.0f) / 320.0f, 2.0f));
            v += 0.02f * brushed.at (px, py) + 0.007f * clouds.at (px, py);

            // Rolled edges: lit along the top and left, in shade along the bottom and right.
            const auto top = Y - panelBounds.getY();
            const auto bottom = panelBounds.getBottom() - Y;
            const auto left = X - panelBounds.getX();
            const auto right = panelBounds.getRight() - X;
            // Each edge term is at full strength on the edge and gone about 4 canvas units inside
            // it; the shaded bottom and right are stronger than the lit top and left.
            v += 0.09f * (1.0f - smooth (0.0f, 4.0f, top)) + 0.05f * (1.0f - smooth (0.0f, 4.0f, left));
            v -= 0.16f * (1.0f - smooth (0.0f, 4.0f, bottom)) + 0.1f * (1.0f - smooth (0.0f, 4.0f, right));

            // 0.5 minus the signed distance gives a one-unit antialiased edge: coverage is 1 more
            // than half a unit inside the 7-unit rounded corner and 0 half a unit outside, and
            // exactly 0.5 on the boundary, where the plate and rack colours mix equally.
            const auto coverage = clamp01 (0.5f - roundedRectDistance (X, Y, panelBounds, 7.0f));
            const auto rack = 0.075f + 0.01f * clouds.at (px, py);
            const auto out = rack + (v - rack) * coverage;
            // Green and blue are scaled down slightly for a warm cast; the image is RGB, so alpha
            // is ignored.
            data.setPixelColour (px, py, juce::Colour::fromFloatRGBA (out * 1.0f, out * 0.995f, out * 0.972f, 1.0f));
        }
    }
}

// The normal is normalised and reflected, then the environment is sampled. The blue channel gets a
// small lift for a cool chrome tint. Alpha is returned as 1, and the callers replace it with their
// edge coverage.
Px chromeAt (V3 n, float shade = 1.0f)
{
    const auto v = chromeEnvironment (reflectView (n.normalised())) * shade;
    return { v * 0.97f, v * 0.985f, v + 0.01f, 1.0f };
}

// Rack ears: two mounting slots with their bolts, and a chrome handle between them.
void paintEars (juce::Image& image)
{
    const auto toPixels = canvasToBackplate();

    // One ear at each end, placed 56 units in from the canvas edge so the two mirror each other.
    for (const auto earX : { 56.0f, canvasWidth - 56.0f })
    {
        // Handle: a round bar on two feet, standing off the panel.
        const auto rod = rect (earX - 11.0f, 186.0f, 22.0f, 356.0f);
        const auto footTop = rect (earX - 23.0f, 166.0f, 46.0f, 48.0f);
        const auto footBottom = rect (earX - 23.0f, 514.0f, 46.0f, 48.0f);

        // Shadows go down before the chrome. The bar's shadow is wider and further offset than the
        // feet's because the bar stands further off the panel.
        drawSoftShadow (image, toPixels, roundedRect (rod, 11.0f), juce::Colours::black.withAlpha (0.45f), 9, { 12.0f, 15.0f });
        drawSoftShadow (image, toPixels, roundedRect (footTop, 9.0f), juce::Colours::black.withAlpha (0.5f), 4, { 3.0f, 5.0f });
        drawSoftShadow (image, toPixels, roundedRect (footBottom, 9.0f), juce::Colours::black.withAlpha (0.5f), 4, { 3.0f, 5.0f });

        for (const auto& foot : { footTop, footBottom })
        {
            // The feet are drawn before the rod, so the rod covers where it meets them.
            drawShaderLayer (image, foot, 3, [foot] (float x, float y) -> Px {
                const auto d = roundedRectDistance (x, y, foot, 9.0f);
                const auto a = clamp01 (0.5f - d);
                if (a <= 0.0f)
                    return {};
                // Flat top with a rounded rim.
                const auto rim = smooth (-7.0f, 0.0f, d);
                const auto nx = (x - foot.getCentreX()) / (foot.getWidth() * 0.5f);
                const auto ny = (y - foot.getCentreY()) / (foot.getHeight() * 0.5f);
                auto p = chromeAt ({ nx * rim * 1.4f, ny * rim * 1.4f, 1.0f }, 0.9f);
                p.a = a;
                return p;
            });
        }

        drawShaderLayer (image, rod, 3, [rod] (float x, float y) -> Px {
            const auto d = roundedRectDistance (x, y, rod, 11.0f);
            const auto a = clamp01 (0.5f - d);
            if (a <= 0.0f)
                return {};
            // u goes from -1 to 1 across the bar and z = sqrt(1 - u^2) gives a cylinder's normal.
            // The 0.02 floor keeps z above zero at the very sides.
            const auto u = juce::jlimit (-1.0f, 1.0f, (x - rod.getCentreX()) / (rod.getWidth() * 0.5f));
            // The bar bends back into the feet at both ends.
            const auto ends = std::max (smooth (rod.getY() + 22.0f, rod.getY(), y), smooth (rod.getBottom() - 22.0f, rod.getBottom(), y));
            const auto vy = (y < rod.getCentreY() ? -1.0f : 1.0f) * ends * 1.5f;
            auto p = chromeAt ({ u, vy, std::sqrt (std::max (1.0f - u * u, 0.02f)) });
            p.a = a;
            return p;
        });

        // Mounting slots with their bolts and washers.
        for (const auto slotY : { 86.0f, 638.0f })
        {
            // The 12-unit corner on a 24-unit-tall slot gives fully round ends.
            const auto slot = rect (earX - 30.0f, slotY - 12.0f, 60.0f, 24.0f);
            {
                // This Graphics is scoped so that it is gone before drawInnerShadow works on the
                // same image; a new one is opened afterwards for the rim and bolt.
                juce::Graphics g (image);
                g.addTransform (toPixels);
                g.setColour (juce::Colour (0xff0b0c0b));
                g.fillPath (roundedRect (slot, 12.0f));
            }
            drawInnerShadow (image, toPixels, roundedRect (slot, 12.0f), juce::Colours::black, 3, { 0.0f, 3.0f });

            juce::Graphics g (image);
            g.addTransform (toPixels);
            // Lower rim of the slot catches the light.
            g.setColour (juce::Colours::white.withAlpha (0.35f));
            // The line sits 0.8 units below the slot, inset 10 units from each end to stay clear
            // of the round ends.
            g.drawLine (slot.getX() + 10.0f, slot.getBottom() + 0.8f, slot.getRight() - 10.0f, slot.getBottom() + 0.8f, 1.0f);

            // Bolts are shifted 6 units towards the middle of the panel: to the right on the left
            // ear (earX < 1000) and to the left on the right ear.
            const juce::Point<float> bolt (earX + (earX < 1000.0f ? 6.0f : -6.0f), slotY);
            g.setColour (juce::Colour (0xff1d1e1d));
            // A slightly larger dark disc, set 1.5 units lower, shows as a shadow ring under the
            // 36-unit gradient washer.
            g.fillEllipse (juce::Rectangle<float> (38.0f, 38.0f).withCentre (bolt.translated (0.0f, 1.5f)));
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4c4a), bolt.x - 12.0f, bolt.y - 14.0f,
                                                     juce::Colour (0xff151615), bolt.x + 12.0f, bolt.y + 14.0f, false));
            g.fillEllipse (juce::Rectangle<float> (36.0f, 36.0f).withCentre (bolt));
            drawPhillipsScrew (g, bolt, 13.0f, 0.4f);
        }
    }
}

void paintFaceScrews (juce::Image& image)
{
    juce::Graphics g (image);
    g.addTransform (canvasToBackplate());

    // Two screws at the top corners and four along the bottom edge, in canvas units.
    const juce::Point<float> screws[] { { 150.0f, 42.0f }, { 2022.0f, 42.0f }, { 150.0f, 640.0f },
                                        { 793.0f, 640.0f }, { 1378.0f, 640.0f }, { 2022.0f, 640.0f } };
    // Each screw is turned 0.47 more than the last (0.3, 0.77, 1.24, ...), so no two heads line
    // up.
    float angle = 0.3f;
    for (const auto& s : screws)
    {
        drawPhillipsScrew (g, s, 11.0f, angle);
        angle += 0.47f;
    }
}

void text (juce::Graphics& g, const juce::String& s, float x, float y, const juce::Font& f, juce::Colour c,
           juce::Justification j = juce::Justification::centred, float tracking = 0.0f)
{
    drawTextAt (g, s, { x, y }, f, c, j, tracking);
}

// Text turned to follow a dial: upright at the top, leaning with the scale elsewhere.
void radialText (juce::Graphics& g, const juce::String& s, juce::Point<float> at, float angleRadians,
                 const juce::Font& f, juce::Colour c)
{
    juce::Graphics::ScopedSaveState state (g);
    // The angle is the direction from the dial centre. Adding a quarter turn makes the text
    // upright when that direction points straight up (-pi/2 with y pointing down). The saved state
    // restores the transform on return.
    g.addTransform (juce::AffineTransform::rotation (angleRadians + juce::MathConstants<float>::halfPi, at.x, at.y));
    drawTextAt (g, s, at, f, c);
}

// Brand block at the top left: name, version label, the stepped red rule and the titles.
void paintBrand (juce::Graphics& g)
{
    text (g, "TOVEL", 146.0f, 112.0f, titleFont (104.0f), accentRed, juce::Justification::left, 0.02f);

    // The editor prints the version number right of this label.
    text (g, "VERSION", 334.0f, versionReadout.getCentreY() + 1.0f, panelFont (17.0f, true), ink, juce::Justification::right, 0.14f);

    juce::Path rule;
    // The rule runs right along y = 214 to x = 448, climbs to y = 62 at x = 492, then continues to
    // x = 790. Mitered joins keep the two bends sharp, and butt caps end it flush.
    rule.startNewSubPath (150.0f, 214.0f);
    rule.lineTo (448.0f, 214.0f);
    rule.lineTo (492.0f, 62.0f);
    rule.lineTo (790.0f, 62.0f);
    g.setColour (accentRed);
    g.strokePath (rule, juce::PathStrokeType (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    text (g, "LEVELING AMPLIFIER", 508.0f, 92.0f, panelFont (27.0f, true), ink, juce::Justification::left, 0.06f);
    text (g, "Brask Audio", 512.0f, 138.0f, scriptFont (40.0f), signatureGold, juce::Justification::left);

    text (g, "DIGITAL-ANALOG OPTICAL COMPRESSOR", 150.0f, 238.0f, panelFont (17.5f, true), ink, juce::Justification::left, 0.08f);
    text (g, "BROADCAST LEVELING AMPLIFIER", 150.0f, 262.0f, panelFont (17.5f, true), ink, juce::Justification::left, 0.08f);
}

// Soft shadow that grounds a knob on the panel.
void knobShadow (juce::Image& image, juce::Rectangle<float> bounds, int blurRadius, juce::Point<float> offset, float opacity)
{
    const auto c = knobCentre (bounds);
    // One canvas unit larger than the knob, so the blurred edge shows around the knob the editor
    // draws on top.
    const auto r = knobDiameter (bounds) * 0.5f + 1.0f;
    drawSoftShadow (image, canvasToBackplate(), circle (c, r), juce::Colours::black.withAlpha (opacity), blurRadius, offset);
}

// A recessed frame around a value box that the editor paints.
void readoutFrame (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Corner radius follows the box: a 30-unit-tall readout gets 0.18 * 30 + 3 = 8.4.
    const auto outer = r.expanded (3.0f);
    const auto corner = 0.18f * r.getHeight() + 3.0f;
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (outer, corner);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // The highlight stops one corner radius short of each end, where the bottom edge starts to
    // curve.
    g.drawLine (outer.getX() + corner, outer.getBottom() + 0.6f, outer.getRight() - corner, outer.getBottom() + 0.6f, 1.0f);
}

void paintLargeKnobScale (juce::Graphics& g, juce::Rectangle<float> bounds, const std::array<float, 11>& table,
                          const juce::String& label, juce::Rectangle<float> readout)
{
    const auto c = knobCentre (bounds);
    const auto r = knobDiameter (bounds) * 0.5f;
    const auto inner = r + 8.5f;

    juce::Path arc;
    // table holds 11 angles in degrees for the values 0 to 100. addCentredArc measures from 12
    // o'clock, so 90 degrees is added to line the arc up with the ticks that polar places at the
    // same angles.
    arc.addCentredArc (c.x, c.y, inner, inner, 0.0f, radians (table.front() + 90.0f), radians (table.back() + 90.0f), true);
    g.setColour (ink);
    g.strokePath (arc, juce::PathStrokeType (1.5f));

    // There are 21 ticks at steps of 0.05 through tableAngle's interpolation. Even steps are the
    // long ticks on the table's tens, and odd steps are the short ticks on the fives between them.
    for (int i = 0; i <= 20; ++i)
    {
        const auto a = radians (tableAngle (table, (float) i / 20.0f));
        const auto major = i % 2 == 0;
        g.drawLine ({ polar (c, inner, a), polar (c, inner + (major ? 13.0f : 7.0f), a) }, major ? 2.4f : 1.4f);
    }

    // Numbers use the table entries directly, 29 units outside the arc.
    for (int i = 0; i <= 10; ++i)
        text (g, juce::String (i * 10), polar (c, inner + 29.0f, radians (table[(size_t) i])).x,
              polar (c, inner + 29.0f, radians (table[(size_t) i])).y, panelFont (19.0f, true), ink);

    readoutFrame (g, readout);
    text (g, label, c.x, readout.getBottom() + 24.0f, panelFont (25.0f, true), ink, juce::Justification::centred, 0.12f);
}

void paintMixScale (juce::Graphics& g)
{
    const auto c = knobCentre (geometry::mix);
    const auto r = knobDiameter (geometry::mix) * 0.5f;
    const auto inner = r + 6.0f;

    g.setColour (ink);
    // There are 11 ticks at tenths of mixAngleDegrees' range; i % 5 picks the long ones at 0, half
    // and full.
    for (int i = 0; i <= 10; ++i)
    {
        const auto a = radians (mixAngleDegrees ((float) i / 10.0f));
        const auto major = i % 5 == 0;
        g.drawLine ({ polar (c, inner, a), polar (c, inner + (major ? 10.0f : 6.0f), a) }, major ? 2.0f : 1.3f);
    }

    text (g, "MIX", c.x, c.y - r - 32.0f, panelFont (21.0f, true), ink, juce::Justification::centred, 0.14f);
    // With y pointing down, 139 and 41 degrees mirror each other below the centre; each label is
    // nudged a further 4 units outwards.
    text (g, "DRY", polar (c, 60.0f, radians (139.0f)).x - 4.0f, polar (c, 60.0f, radians (139.0f)).y, panelFont (15.0f, true), ink, juce::Justification::centred, 0.08f);
    text (g, "WET", polar (c, 60.0f, radians (41.0f)).x + 4.0f, polar (c, 60.0f, radians (41.0f)).y, panelFont (15.0f, true), ink, juce::Justification::centred, 0.08f);
    readoutFrame (g, mixReadout);
}

void paintMeterModeScale (juce::Graphics& g)
{
    const auto c = knobCentre (meterMode);
    const auto r = knobDiameter (meterMode) * 0.5f;

    g.setColour (ink);
    // There is one heavy tick per entry of meterModeAngles. Entries 0 and 2 carry the side labels
    // below, and the title sits above the knob.
    for (const auto degrees : meterModeAngles)
    {
        const auto a = radians (degrees);
        g.drawLine ({ polar (c, r + 6.0f, a), polar (c, r + 18.0f, a) }, 2.6f);
    }

    const auto f = panelFont (17.0f, true);
    text (g, "GAIN REDUCTION", c.x, c.y - r - 36.0f, f, ink, juce::Justification::centred, 0.08f);
    const auto left = polar (c, r + 18.0f, radians (meterModeAngles[0]));
    // The first label is right-justified so it ends 8 units left of the tick's outer end; the
    // second starts 8 units to its right.
    text (g, "OUTPUT +10", left.x - 8.0f, left.y - 3.0f, f, ink, juce::Justification::right, 0.08f);
    const auto right = polar (c, r + 18.0f, radians (meterModeAngles[2]));
    text (g, "OUTPUT +4", right.x + 8.0f, right.y - 3.0f, f, ink, juce::Justification::left, 0.08f);
    text (g, "METER", c.x, c.y + r + 17.0f, panelFont (15.0f, true), ink, juce::Justification::centred, 0.16f);
}

void paintHfScale (juce::Graphics& g)
{
    const auto c = knobCentre (hf);
    const auto d = knobDiameter (hf);

    g.setColour (ink);
    for (int i = 0; i <= 10; ++i)
    {
        // Value 0 points right, 100 left, over the top.
        const auto a = juce::MathConstants<float>::twoPi - juce::MathConstants<float>::pi * (float) i / 10.0f;
        const auto major = i % 5 == 0;
        g.drawLine ({ polar (c, 0.62f * d, a), polar (c, 0.62f * d + (major ? 8.0f : 5.0f), a) }, major ? 1.8f : 1.1f);
    }

    const auto f = panelFont (14.0f, true);
    text (g, "0", c.x + 0.62f * d + 16.0f, c.y, f, ink);
    text (g, "100", c.x - 0.62f * d - 20.0f, c.y, f, ink);
    text (g, "HF EMPHASIS", c.x, c.y - 0.62f * d - 22.0f, panelFont (15.0f, true), ink, juce::Justification::centred, 0.1f);
    readoutFrame (g, hfReadout);
}

void paintSwitchLegends (juce::Graphics& g)
{
    const auto f = panelFont (18.0f, true);
    text (g, "LIMIT", compLimit.getCentreX(), compLimit.getY() - 8.0f, f, ink, juce::Justification::centred, 0.14f);
    text (g, "COMPRESS", compLimit.getCentreX(), compLimit.getBottom() + 20.0f, f, ink, juce::Justification::centred, 0.14f);

    // ON and OFF sit 44 units right of the lever's centre line at fixed heights, and POWER is
    // centred under it.
    const auto leverX = power.getX() + 0.5f * power.getWidth();
    text (g, "ON", leverX + 44.0f, 408.0f, f, ink, juce::Justification::left, 0.14f);
    text (g, "OFF", leverX + 44.0f, 506.0f, f, ink, juce::Justification::left, 0.14f);
    text (g, "POWER", leverX, 552.0f, panelFont (20.0f, true), ink, juce::Justification::centred, 0.16f);
}

// A row of ventilation slots punched along the bottom of the panel.
void paintVents (juce::Graphics& g)
{
    constexpr int count = 72;
    const auto left = 214.0f, right = 1958.0f, top = 672.0f, height = 26.0f, width = 8.0f;
    // Dividing by count - 1 centres the first slot at left and the last at right: 1744 / 71 gives
    // a pitch of about 24.6 units.
    const auto pitch = (right - left) / (float) (count - 1);

    for (int i = 0; i < count; ++i)
    {
        const auto slot = rect (left + (float) i * pitch - width / 2.0f, top, width, height);
        // Lower lip catches the light, the inside is in shade from the top edge.
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        // The white copy sits 1.2 units lower and is then mostly covered by the dark slot, leaving
        // only a thin lit lip along the bottom.
        g.fillRoundedRectangle (slot.translated (0.0f, 1.2f), width / 2.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050505), 0.0f, slot.getY(),
                                                 juce::Colour (0xff2e2e2b), 0.0f, slot.getBottom(), false));
        g.fillRoundedRectangle (slot, width / 2.0f);
    }
}

// The meter: bezel, the printed face and its scales. The needle pivot and length, and the
// angle of every scale mark, are the editor's.
void paintMeter (juce::Image& image)
{
    const auto toPixels = canvasToBackplate();
    const auto bezel = meter;
    // The face is printed only inside the backlight window, so the editor's backlight falls
    // exactly on it. lip is the 7-unit chamfer ring between the window and the bezel.
    const auto window = vuBacklight;
    const auto lip = window.expanded (7.0f);

    drawSoftShadow (image, toPixels, roundedRect (bezel, 22.0f), juce::Colours::black.withAlpha (0.6f), 11, { 4.0f, 10.0f });

    {
        juce::Graphics g (image);
        g.addTransform (toPixels);

        juce::ColourGradient body (juce::Colour (0xff383a38), 0.0f, bezel.getY(), juce::Colour (0xff121312), 0.0f, bezel.getBottom(), false);
        body.addColour (0.5, juce::Colour (0xff222322));
        g.setGradientFill (body);
        g.fillRoundedRectangle (bezel, 22.0f);

        // Rolled outer edge: light above, dark below.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.45f), 0.0f, bezel.getY(),
                                                 juce::Colours::black.withAlpha (0.6f), 0.0f, bezel.getBottom(), false));
        g.drawRoundedRectangle (bezel.reduced (1.0f), 21.0f, 2.0f);

        // Chamfer down to the window: in shade above, catching light below.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050505), 0.0f, lip.getY(), juce::Colour (0xff5d5e5a), 0.0f, lip.getBottom(), false));
        g.fillRoundedRectangle (lip, 12.0f);
    }

    // The face: warm ivory card with a slight vignette and paper grain.
    auto grain = whiteNoise (W, H, 414);
    // The grain is made at full backplate size and indexed by pixel, so grain stays one pixel fine
    // whatever the canvas scale.
    blur (grain, 1, 1);
    normalise (grain);
    const auto fromCanvas = toPixels;
    drawShaderLayer (image, window, 2, [&] (float x, float y) -> Px {
        const auto d = roundedRectDistance (x, y, window, 8.0f);
        const auto a = clamp01 (0.5f - d);
        if (a <= 0.0f)
            return {};
        const auto u = (x - window.getCentreX()) / (window.getWidth() * 0.5f);
        const auto v = (y - window.getCentreY()) / (window.getHeight() * 0.5f);
        // Vignette: the top corners fall to 1 - 0.1 - 0.08 + 0.04 = 0.86 and the bottom corners to
        // 0.78, because the -0.04 * v term darkens the lower half more.
        const auto shade = 1.0f - 0.1f * (u * u) - 0.08f * (v * v) - 0.04f * v;
        const auto p = juce::Point<float> (x, y).transformedBy (fromCanvas);
        // The shader receives canvas points, so they are mapped back to backplate pixels to index
        // the grain, clamped to its bounds.
        const auto n = grain.at (juce::jlimit (0, W - 1, (int) p.x), juce::jlimit (0, H - 1, (int) p.y));
        const auto k = shade + 0.008f * n;
        return { 0.955f * k, 0.905f * k, 0.775f * k, a };
    });

    {
        juce::Graphics g (image);
        g.addTransform (toPixels);
        // Clipping to the window keeps the scale, numbers and hood off the bezel.
        g.reduceClipRegion (roundedRect (window, 8.0f));

        const auto pivot = needlePivot();
        const auto r0 = 137.0f;
        // Marks are placed through the editor's own vuPosition and vuAngle, so each one lies where
        // the needle points at that level. arcPath adds a quarter turn for the same reason as the
        // knob scale arcs.
        auto angleOf = [] (float db) { return vuAngle (vuPosition (db)); };
        auto arcPath = [&] (float radius, float from, float to) {
            juce::Path p;
            p.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, from + juce::MathConstants<float>::halfPi,
                             to + juce::MathConstants<float>::halfPi, true);
            return p;
        };

        // Red band over the range above 0 VU, then the scale arc.
        g.setColour (faceRed);
        // An 8-unit stroke centred at r0 + 4 fills the band from r0 to r0 + 8 over the range from
        // 0 to +3.
        g.strokePath (arcPath (r0 + 4.0f, angleOf (0.0f), angleOf (3.0f)), juce::PathStrokeType (8.0f));
        g.setColour (faceInk);
        g.strokePath (arcPath (r0, angleOf (-20.0f), angleOf (0.0f)), juce::PathStrokeType (2.2f));

        const float majors[] { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 };
        const float minors[] { -15, -6, -4, -2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f };

        for (const auto db : majors)
        {
            // Marks above 0 dB are red, and the rest are in face ink.
            g.setColour (db > 0.0f ? faceRed : faceInk);
            g.drawLine ({ polar (pivot, r0 - 1.0f, angleOf (db)), polar (pivot, r0 + 16.0f, angleOf (db)) }, 2.6f);
        }

        for (const auto db : minors)
        {
            g.setColour (db > 0.0f ? faceRed : faceInk);
            g.drawLine ({ polar (pivot, r0 - 1.0f, angleOf (db)), polar (pivot, r0 + 9.0f, angleOf (db)) }, 1.6f);
        }

        const auto numbers = panelFont (21.0f, true);
        for (const auto db : majors)
        {
            const auto a = angleOf (db);
            // Only the magnitude is printed: -20 becomes "20". The sign is given by the two
            // separate glyphs placed next.
            radialText (g, juce::String (std::abs ((int) db)), polar (pivot, r0 + 33.0f, a), a, numbers, db > 0.0f ? faceRed : faceInk);
        }

        // The sign glyphs are placed by needle position passed straight to vuAngle, not by dB.
        radialText (g, juce::String::fromUTF8 ("\xe2\x88\x92"), polar (pivot, r0 + 20.0f, vuAngle (-0.075f)), vuAngle (-0.075f), panelFont (30.0f, true), faceInk);
        radialText (g, "+", polar (pivot, r0 + 20.0f, vuAngle (1.07f)), vuAngle (1.07f), panelFont (30.0f, true), faceRed);

        // Percentage of the 0 VU level, on an inner arc.
        const auto r1 = 113.0f;
        g.setColour (faceInk.withAlpha (0.85f));
        g.strokePath (arcPath (r1, angleOf (-20.0f), angleOf (0.0f)), juce::PathStrokeType (1.2f));

        for (int percent = 10; percent <= 100; percent += 10)
        {
            // Percent of 0 VU converts to 20 * log10(p / 100) dB: 100% is 0 dB, 50% about -6 dB
            // and 10% is -20 dB, so this arc spans the same range as the dB arc.
            const auto a = angleOf (20.0f * std::log10 ((float) percent / 100.0f));
            // Ticks point inwards. The even tens (20, 40, ..., 100) get the longer 8-unit tick and
            // a number.
            g.drawLine ({ polar (pivot, r1 + 0.5f, a), polar (pivot, r1 - (percent % 20 == 0 ? 8.0f : 5.0f), a) }, 1.2f);

            if (percent % 20 == 0)
                radialText (g, juce::String (percent), polar (pivot, r1 - 18.0f, a), a, panelFont (12.5f, true), faceInk.withAlpha (0.85f));
        }

        g.setColour (faceInk);
        drawTextAt (g, "VU", { pivot.x, pivot.y - 72.0f }, titleFont (46.0f), faceInk, juce::Justification::centred, 0.04f);

        // Cover over the needle's movement.
        juce::Path hood;
        // A half ellipse, 36 by 27 units, centred 8 units below the pivot. It runs from 9 o'clock
        // over the top to 3 o'clock, and closeSubPath closes it along the flat base.
        hood.addCentredArc (pivot.x, pivot.y + 8.0f, 36.0f, 27.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::halfPi, true);
        hood.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34332f), pivot.x, pivot.y - 24.0f,
                                                 juce::Colour (0xff0d0d0c), pivot.x, pivot.y + 8.0f, false));
        g.fillPath (hood);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (hood, juce::PathStrokeType (1.2f));
    }

    // The bezel's shadow on the face.
    drawInnerShadow (image, toPixels, roundedRect (window, 8.0f), juce::Colours::black.withAlpha (0.55f), 7, { 0.0f, 7.0f });

    juce::Graphics g (image);
    g.addTransform (toPixels);
    for (const auto& corner : { juce::Point<float> (bezel.getX() + 19.0f, bezel.getY() + 19.0f),
                                juce::Point<float> (bezel.getRight() - 19.0f, bezel.getY() + 19.0f),
                                juce::Point<float> (bezel.getX() + 19.0f, bezel.getBottom() - 19.0f),
                                juce::Point<float> (bezel.getRight() - 19.0f, bezel.getBottom() - 19.0f) })
        drawPhillipsScrew (g, corner, 7.0f, 0.6f);

    // The maker name is centred in the strip of bezel between the chamfer and the bezel's bottom
    // edge.
    text (g, "Brask Audio", bezel.getCentreX(), (lip.getBottom() + bezel.getBottom()) * 0.5f, panelFont (15.0f, true),
          juce::Colour (0xffcfc8b4), juce::Justification::centred, 0.2f);
}
} // namespace

juce::Image makeBackplate()
{
    // The image is created cleared, and paintMetal then writes every pixel; the remaining calls
    // overlay in order.
    juce::Image image (juce::Image::RGB, W, H, true);
    paintMetal (image);
    paintEars (image);

    // The knobs and lamp are drawn by the editor, so only their shadows go onto the plate. Blur
    // and offset are smaller for the smaller knobs.
    knobShadow (image, gain, 9, { 3.0f, 7.0f }, 0.55f);
    knobShadow (image, peak, 9, { 3.0f, 7.0f }, 0.55f);
    knobShadow (image, geometry::mix, 5, { 2.0f, 4.0f }, 0.5f);
    knobShadow (image, meterMode, 7, { 2.5f, 6.0f }, 0.5f);
    drawSoftShadow (image, canvasToBackplate(), circle (powerLed.getCentre(), 22.0f), juce::Colours::black.withAlpha (0.45f), 4, { 2.0f, 3.5f });

    paintMeter (image);
    paintFaceScrews (image);

    juce::Graphics g (image);
    g.addTransform (canvasToBackplate());
    // Legends and scales come last so they print over the metal, and the vents sit under the text.
    paintVents (g);
    paintBrand (g);
    paintLargeKnobScale (g, gain, gainAngles, "GAIN", gainReadout);
    paintLargeKnobScale (g, peak, peakAngles, "PEAK REDUCTION", peakReadout);
    paintMixScale (g);
    paintMeterModeScale (g);
    paintHfScale (g);
    paintSwitchLegends (g);

    return image;
}
} // namespace art
