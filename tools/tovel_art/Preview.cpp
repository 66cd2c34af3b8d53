/*
 * Builds a 2172 x 724 picture of the panel from the PNGs previously written into the folder. It
 * draws in layers: backplate, knobs, HF screw, levers, lamp, meter wash and needle, value boxes
 * and version text. Every position is a hard-coded design-canvas rectangle that repeats the
 * geometry header's values. The helpers in the anonymous namespace do the fitting and the
 * per-widget drawing.
 */
#include "ArtCommon.h"
#include "ArtPieces.h"

#include <cmath>

// A rough composite of the panel as the editor draws it (knobs, levers, lamp, needle and
// value boxes over the backplate), for judging the artwork and its alignment. It imitates
// the editor's drawing only as far as needed to look at the pictures.
namespace art
{
namespace
{
juce::Image load (const juce::File& folder, const char* name)
{
    return juce::ImageFileFormat::loadFrom (folder.getChildFile (name));
}

// Scales by the smaller of the two ratios and centres the result. For example, a 560 x 760 image
// in a 126.2 x 160.62 area gives s = min(0.225, 0.211) = 0.211, which is about 118.3 x 160.6,
// centred horizontally.
juce::Rectangle<float> fitted (const juce::Image& image, juce::Rectangle<float> area)
{
    const auto s = std::min (area.getWidth() / (float) image.getWidth(), area.getHeight() / (float) image.getHeight());
    const auto w = (float) image.getWidth() * s;
    const auto h = (float) image.getHeight() * s;
    return { area.getCentreX() - w / 2.0f, area.getCentreY() - h / 2.0f, w, h };
}

juce::Point<float> polar (juce::Point<float> c, float radius, float angle)
{
    return { c.x + radius * std::cos (angle), c.y + radius * std::sin (angle) };
}

void drawLever (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    const auto f = fitted (image, area);
    // 10/19 of the height is where the toggle art puts its pivot, so the shadow rings sit under
    // the nut.
    const juce::Point<float> pivot (f.getCentreX(), f.getY() + f.getHeight() * 10.0f / 19.0f);
    // Tying r to the fitted width makes all three rings scale with the lever. For a width of
    // 118.3, r is about 26.6.
    const auto r = 0.225f * f.getWidth();
    auto circle = [&] (float radius) { return juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (pivot); };
    g.setColour (juce::Colour (0xc7111210));
    g.fillEllipse (circle (1.16f * r));
    g.setColour (juce::Colour (0x854c4e49));
    // The minimum line widths keep the rings visible on small levers.
    g.drawEllipse (circle (1.075f * r), std::max (0.078f * r, 0.8f));
    g.setColour (juce::Colour (0xe0050605));
    g.drawEllipse (circle (0.945f * r), std::max (0.07f * r, 0.7f));
    g.drawImage (image, f, juce::RectanglePlacement::stretchToFit);
}

void drawKnob (juce::Graphics& g, const juce::Image& knob, juce::Rectangle<float> bounds, float angle, bool large)
{
    // The 3 px inset on every side matches the editor's knob body diameter.
    const auto b = bounds.reduced (3.0f);
    const auto c = b.getCentre();
    const auto d = std::min (b.getWidth(), b.getHeight());
    const auto area = juce::Rectangle<float> (d, d).withCentre (c);

    g.setColour (juce::Colour (large ? 0xa330322fu : 0x9930322fu));
    g.drawEllipse (juce::Rectangle<float> (1.013f * d, 1.013f * d).withCentre (c), large ? std::max (0.0095f * d, 1.55f) : std::max (0.012f * d, 1.0f));
    g.drawImage (knob, area, juce::RectanglePlacement::stretchToFit);
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addEllipse (juce::Rectangle<float> (0.84f * d, 0.84f * d).withCentre (c));
        g.reduceClipRegion (clip);
        // Subtracting 1.5 pi means an angle of 270 degrees (straight up on screen) gives no
        // rotation. Only the inner 0.84 disc turns; the unrotated copy drawn first still shows
        // outside the clip.
        g.addTransform (juce::AffineTransform::rotation (angle - 1.5f * juce::MathConstants<float>::pi, c.x, c.y));
        g.drawImage (knob, area, juce::RectanglePlacement::stretchToFit);
    }
    g.setColour (juce::Colour (0xfff0eee3));
    // The pointer runs from a small inner radius to an outer radius, both fractions of the
    // half-diameter, with large and small knobs using different values.
    g.drawLine ({ polar (c, (large ? 0.07f : 0.1f) * d / 2, angle), polar (c, (large ? 0.8f : 0.7f) * d / 2, angle) }, large ? 2.8f : 1.55f);
}

void drawValueBox (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r)
{
    const auto h = r.getHeight();
    g.setColour (juce::Colour (0xe02c2e2b));
    g.fillRoundedRectangle (r, 0.18f * h);
    g.setColour (juce::Colour (0x8cd7c8a0));
    g.drawRoundedRectangle (r, 0.18f * h, 0.8f);
    g.setColour (juce::Colour (0xffffe9bd));
    g.setFont (juce::Font (0.65f * h, juce::Font::bold));
    g.drawText (text, r, juce::Justification::centred);
}

juce::Rectangle<float> rect (float x, float y, float w, float h) { return { x, y, w, h }; }
} // namespace

juce::Image makePreview (const juce::File& folder, float needleDb, bool leversOn)
{
    // The canvas is RGB and cleared, so anything the backplate leaves uncovered stays black.
    juce::Image canvas (juce::Image::RGB, 2172, 724, true);
    juce::Graphics g (canvas);

    const auto backplate = load (folder, "tovel-gray-backplate-v1.png");
    const auto knob = load (folder, "matte-hardware-knob-v6.png");
    const auto toggleUp = load (folder, "toggle-up-v9.png");
    const auto toggleDown = load (folder, "toggle-down-v9.png");
    const auto lampOn = load (folder, "power-led-on-v3.png");
    const auto lampOff = load (folder, "power-led-off-v3.png");
    const auto screw = load (folder, "hf-screw-base-v3.png");

    // This uses the same 10 px, 5 px offset and roughly 1 % enlargement the editor uses for the
    // backplate.
    g.drawImage (backplate, rect (-10.0f, -5.0f, 2193.72f, 731.24f), juce::RectanglePlacement::stretchToFit);

    // Knobs at their editor defaults: gain 36, peak 46, mix 100, meter mode GR, HF 0.
    const auto deg = juce::MathConstants<float>::pi / 180.0f;
    // 226.825 degrees lies halfway between the gain table's 30 and 40 entries (212.21 and 241.44),
    // which is the value 35 shown in its box. The peak knob's 252.72 degrees is likewise halfway
    // between 238.67 and 266.77, which is 45.
    drawKnob (g, knob, rect (537.0f, 265.0f, 197.6f, 197.6f), 226.825f * deg, true);
    drawKnob (g, knob, rect (1463.0f, 265.0f, 197.6f, 197.6f), 252.72f * deg, true);
    // This is the mix formula at full travel: 2.30 + 4.82 rad, about 132 + 276 = 408 degrees.
    drawKnob (g, knob, rect (1056.0f, 481.0f, 81.0f, 81.0f), 2.3038347f + 4.8171082f, false);
    drawKnob (g, knob, rect (1799.0f, 144.0f, 133.0f, 133.0f), 270.0f * deg, false);

    // HF screw at 0: slot horizontal, mark to the right.
    {
        const auto b = rect (329.6f, 413.6f, 58.8f, 58.8f).reduced (3.0f);
        const auto c = b.getCentre();
        const auto d = b.getWidth();
        g.drawImage (screw, fitted (screw, juce::Rectangle<float> (0.96f * d, 0.96f * d).withCentre (c)), juce::RectanglePlacement::stretchToFit);
        // An angle of 2 pi points along +x, so the slot lies horizontal and the mark sits on the
        // right.
        const auto a = 2.0f * juce::MathConstants<float>::pi;
        g.setColour (juce::Colour (0xeb151612));
        g.drawLine ({ polar (c, 0.142f * d, a + juce::MathConstants<float>::pi), polar (c, 0.142f * d, a) }, 0.031f * d);
        juce::Path mark;
        // The triangle's tip lies at 0.44 d and its base at 0.59 d, so it points inward at the
        // screw.
        const auto tip = polar (c, 0.44f * d, a);
        const auto baseCentre = polar (c, 0.59f * d, a);
        mark.startNewSubPath (tip);
        mark.lineTo (baseCentre + juce::Point<float> (0.0f, 0.085f * d));
        mark.lineTo (baseCentre - juce::Point<float> (0.0f, 0.085f * d));
        mark.closeSubPath();
        g.setColour (juce::Colour (0xe6343633));
        g.fillPath (mark);
    }

    drawLever (g, leversOn ? toggleUp : toggleDown, rect (156.8f, 353.58f, 126.2f, 160.62f));
    const auto power = rect (1751.21f, 293.05f, 219.85f, 243.33f);
    // The power lever takes the lower part of the power area, starting 36.5 % down and using 84 %
    // of the width and 60 % of the height.
    drawLever (g, leversOn ? toggleUp : toggleDown,
               rect (power.getX() + 0.08f * power.getWidth(), power.getY() + 0.365f * power.getHeight(), 0.84f * power.getWidth(), 0.6f * power.getHeight()));

    const auto lamp = rect (1834.25f, 326.15f, 47.69f, 47.69f);
    // The dark lamp is always drawn, and the lit lamp goes on top at full opacity when the levers
    // are on.
    g.drawImage (lampOff, fitted (lampOff, lamp), juce::RectanglePlacement::stretchToFit);
    if (leversOn)
        g.drawImage (lampOn, fitted (lampOn, lamp), juce::RectanglePlacement::stretchToFit);

    // Backlight wash and needle, roughly as the meter draws them.
    const auto window = rect (891.51f, 163.24f, 410.63f, 219.70f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd487).withAlpha (0.13f), window.getCentreX(), window.getY(),
                                             juce::Colour (0xffd99038).withAlpha (0.08f), window.getCentreX(), window.getBottom(), false));
    g.fillRect (window);

    const juce::Point<float> pivot (1084.0f + 13.5f, 211.11f + 164.26f);
    // This repeats the VU scale as a piecewise-linear lookup. For example, -6 dB falls between -7
    // (0.18) and -5 (0.26), which gives 0.22.
    const auto scale = [] (float db) {
        const float dbs[] = { -20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3 };
        const float pos[] = { 0, 0.088f, 0.18f, 0.26f, 0.37f, 0.46f, 0.56f, 0.67f, 0.775f, 0.89f, 1.0f };
        db = juce::jlimit (-20.0f, 3.0f, db);
        for (int k = 1; k < 11; ++k)
            if (dbs[k] >= db)
                return pos[k - 1] + (pos[k] - pos[k - 1]) * (db - dbs[k - 1]) / (dbs[k] - dbs[k - 1]);
        return 1.0f;
    };
    // Position 0 maps to 3.578 rad (about 205 degrees) and position 1 to about 333 degrees. For 0
    // dB, 0.67 gives about 5.075 rad, or 291 degrees, left of straight up.
    const auto theta = scale (needleDb) * 2.2340214f + 3.577925f;
    const auto length = 0.96f * 164.26f;
    // The needle is a quad from a half-width of 0.135 x 27 = 3.65 px at the pivot to 0.73 px at
    // the tip. The floors keep it from thinning out.
    const auto base = std::max (0.135f * 27.0f, 0.72f);
    const auto tipHalf = std::max (0.2f * base, 0.26f);
    const juce::Point<float> normal (-std::sin (theta), std::cos (theta));
    const auto tip = polar (pivot, length, theta);
    juce::Path needle;
    needle.startNewSubPath (pivot + normal * base);
    needle.lineTo (tip + normal * tipHalf);
    needle.lineTo (tip - normal * tipHalf);
    needle.lineTo (pivot - normal * base);
    needle.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.28f * 0.92f));
    // The shadow is the same path offset down-right, drawn first so the needle covers it.
    g.fillPath (needle, juce::AffineTransform::translation (0.75f, 1.05f));
    g.setColour (juce::Colour (0xff11100e).withAlpha (0.92f));
    g.fillPath (needle);

    drawValueBox (g, "0", rect (326.17f, 535.40f, 65.0f, 22.0f));
    drawValueBox (g, "35 dB", rect (590.0f, 482.0f, 92.0f, 26.0f));
    drawValueBox (g, "100%", rect (1064.58f, 570.0f, 61.0f, 21.0f));
    drawValueBox (g, "45", rect (1517.12f, 483.94f, 92.0f, 26.0f));

    g.setColour (juce::Colour (0xeb8c1612));
    // The font is 0.76 of the 29 px box height, about 22 px.
    g.setFont (juce::Font (0.76f * 29.0f, juce::Font::bold));
    g.drawText ("1.8.03", rect (344.0f, 165.0f, 100.0f, 29.0f), juce::Justification::centredLeft);

    return canvas;
}
} // namespace art
