/*
 * Paints the whole front panel from code on a canvas rectangle, as a fallback to photographed
 * artwork. computeProceduralPanelGeometry derives the outer frame, the two rack ears and the front
 * plate from the canvas, and both the painter and ProceduralPanelGeometry's helpers place slots,
 * screws and texts as fractions of those rectangles, so the panel scales with any canvas size.
 * Painting runs back to front: frame, plate, texture and grain, ears, bottom strip, screws, then
 * texts and value boxes on top. The grain comes from sines of each speck's index rather than
 * random numbers, so every repaint draws identical specks.
 */
#include "editor/TovelProceduralPanel.h"

#include "editor/TovelImageAssets.h"
#include "editor/TovelPanelPainting.h"

#include <cmath>

namespace
{
constexpr juce::uint32 legendInk = 0xff181b1a;
constexpr juce::uint32 accentRed = 0xff8e1714;
constexpr juce::uint32 signatureInk = 0xff846b31;

// Each of x, y, width and height is rounded on its own, so the right edge may differ by a pixel
// from rounding the right edge directly.
juce::Rectangle<int> roundedToPixels (juce::Rectangle<float> r) noexcept
{
    return { juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
             juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()) };
}

// Maps sin(x) from -1..1 onto 0..1, so results can be used directly as fractions of an area.
float unitSine (float x) noexcept { return std::sin (x) * 0.5f + 0.5f; }

// The front plate's texts and boxes, from the top-left badge to the meter legends.
void drawTextsAndBoxes (juce::Graphics& g, const ProceduralPanelGeometry& geo, const ProceduralPanelValues& values)
{
    using juce::Justification;
    // All positions below are fractions of the plate: ix/iy offset, iw/ih scale, so the layout
    // follows the plate's size.
    const auto ix = geo.plate.getX(), iy = geo.plate.getY(), iw = geo.plate.getWidth(), ih = geo.plate.getHeight();
    const auto lx = geo.textColumn;
    const auto rect = [] (float x, float y, float w, float h) { return juce::Rectangle<float> (x, y, w, h); };
    const juce::Colour ink (legendInk), red (accentRed);

    drawImpactText (g, tovel::panelText::brandTextA, rect (lx, iy + 0.105f * ih, 0.19f * iw, 0.105f * ih),
                    0.086f * ih, red, Justification::left);
    drawLegendText (g, tovel::panelText::brandTextB, rect (lx, iy + 0.205f * ih, 0.16f * iw, 0.072f * ih),
                    0.062f * ih, red, Justification::left, true);

    // A stepped rule, low under the badge on the left and high beside it on the right.
    juce::Path rule;
    // The rule drops from 0.295 ih on the left to 0.095 ih after a slanted step, running under the
    // first brand text and then above the texts to its right.
    rule.startNewSubPath (lx, iy + 0.295f * ih);
    rule.lineTo (lx + 0.125f * iw, iy + 0.295f * ih);
    rule.lineTo (lx + 0.15f * iw, iy + 0.095f * ih);
    rule.lineTo (lx + 0.27f * iw, iy + 0.095f * ih);
    g.setColour (red);
    g.strokePath (rule, juce::PathStrokeType (0.0075f * ih));

    drawLegendText (g, "LEVELING AMPLIFIER", rect (lx + 0.163f * iw, iy + 0.13f * ih, 0.13f * iw, 0.045f * ih),
                    0.03f * ih, ink, Justification::left, true);
    drawLegendText (g, tovel::panelText::brandTextC, rect (lx + 0.163f * iw, iy + 0.19f * ih, 0.13f * iw, 0.04f * ih),
                    0.026f * ih, ink, Justification::left, false);
    drawLegendText (g, "DIGITAL-ANALOG OPTICAL COMPRESSOR", rect (lx, iy + 0.325f * ih, 0.24f * iw, 0.04f * ih),
                    0.026f * ih, ink, Justification::left, true);
    drawLegendText (g, "BROADCAST LEVELING AMPLIFIER", rect (lx, iy + 0.365f * ih, 0.24f * iw, 0.04f * ih),
                    0.026f * ih, ink, Justification::left, true);
    drawScriptText (g, tovel::panelText::brandTextD, rect (lx, iy + 0.405f * ih, 0.15f * iw, 0.065f * ih),
                    0.05f * ih, juce::Colour (signatureInk));

    const auto hfBox = rect (ix + 0.102f * iw, iy + 0.69f * ih, 0.064f * iw, 0.065f * ih);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffbd241e), hfBox.getX(), hfBox.getY(),
                                             juce::Colour (0xff4b0908), hfBox.getRight(), hfBox.getBottom(), false));
    g.fillRect (hfBox);
    g.setColour (juce::Colour (0xff4b0908));
    g.drawRect (hfBox, 1.0f);
    // The font height is 0.48 of the box height (0.065 ih), keeping the label inside the red box.
    drawLegendText (g, "+HF-", hfBox, 0.48f * 0.065f * ih, juce::Colour (0xffffefcf), Justification::centred, true);

    drawLegendText (g, "GAIN", rect (ix + 0.201f * iw, iy + 0.748f * ih, 0.14f * iw, 0.04f * ih),
                    0.031f * ih, ink, Justification::centred, true);
    // The three numbers come from ProceduralPanelValues and are printed as given, with no
    // formatting or limiting here.
    drawValueBox (g, juce::String (values.gain), rect (ix + 0.248f * iw, iy + 0.792f * ih, 0.046f * iw, 0.047f * ih));
    drawLegendText (g, "PEAK REDUCTION", rect (ix + 0.639f * iw, iy + 0.748f * ih, 0.18f * iw, 0.04f * ih),
                    0.031f * ih, ink, Justification::centred, true);
    drawValueBox (g, juce::String (values.peak), rect (ix + 0.706f * iw, iy + 0.792f * ih, 0.046f * iw, 0.047f * ih));
    drawLegendText (g, "MIX", rect (ix + 0.481f * iw, iy + 0.638f * ih, 0.045f * iw, 0.038f * ih),
                    0.028f * ih, ink, Justification::centred, true);
    drawLegendText (g, "-", rect (ix + 0.452f * iw, iy + 0.73f * ih, 0.02f * iw, 0.045f * ih),
                    0.038f * ih, ink, Justification::centred, true);
    drawLegendText (g, "+", rect (ix + 0.534f * iw, iy + 0.73f * ih, 0.02f * iw, 0.045f * ih),
                    0.038f * ih, ink, Justification::centred, true);
    drawValueBox (g, juce::String (values.mix), rect (ix + 0.488f * iw, iy + 0.812f * ih, 0.04f * iw, 0.043f * ih));
    drawLegendText (g, "GAIN REDUCTION", rect (ix + 0.842f * iw, iy + 0.095f * ih, 0.11f * iw, 0.04f * ih),
                    0.031f * ih, ink, Justification::centred, true);
    drawLegendText (g, "OUTPUT  + 10", rect (ix + 0.785f * iw, iy + 0.155f * ih, 0.09f * iw, 0.038f * ih),
                    0.026f * ih, ink, Justification::centred, true);
    drawLegendText (g, "OUTPUT  + 4", rect (ix + 0.9f * iw, iy + 0.155f * ih, 0.075f * iw, 0.038f * ih),
                    0.026f * ih, ink, Justification::centred, true);
}

// Positions of the six screws as fractions of the front plate.
constexpr float screwFractions[6][2] = { { 0.028f, 0.06f }, { 0.97f, 0.06f }, { 0.028f, 0.9f },
                                         { 0.35f, 0.9f },   { 0.65f, 0.9f },  { 0.97f, 0.9f } };
} // namespace

float ProceduralPanelGeometry::earLeft (int ear) const noexcept
{
    // Ear 0 is the left ear; any other value gives the right ear, whose left edge is earWidth in
    // from the outer right edge.
    return ear == 0 ? outer.getX() : outer.getX() + outer.getWidth() - earWidth;
}

juce::Rectangle<float> ProceduralPanelGeometry::mountingSlot (int ear, int slot) const noexcept
{
    const auto oh = outer.getHeight();
    // Slot 0 is centred at 25 % of the outer height, any other slot at 67 %; each is 7.6 % of the
    // height tall and 68 % of the ear wide, centred across it (0.16 + 0.68 + 0.16 = 1).
    const auto centre = outer.getY() + (slot == 0 ? 0.25f : 0.67f) * oh;
    return { earLeft (ear) + 0.16f * earWidth, centre - 0.038f * oh, 0.68f * earWidth, 0.076f * oh };
}

juce::Point<float> ProceduralPanelGeometry::screwCentre (int index) const noexcept
{
    // An out-of-range index is clamped to 0..5, so it falls on the first or last screw rather than
    // reading past the table.
    const auto* f = screwFractions[juce::jlimit (0, 5, index)];
    return { plate.getX() + f[0] * plate.getWidth(), plate.getY() + f[1] * plate.getHeight() };
}

float ProceduralPanelGeometry::screwRadius() const noexcept
{
    // The radius follows the plate height only, so screws stay round whatever the aspect ratio.
    return 0.026f * plate.getHeight();
}

ProceduralPanelGeometry computeProceduralPanelGeometry (juce::Rectangle<float> canvas) noexcept
{
    ProceduralPanelGeometry geo;
    // A 2-pixel margin is left on every side; widths and heights are kept at least 0, so a canvas
    // smaller than 4 pixels gives empty rectangles rather than negative ones.
    const auto ox = canvas.getX() + 2.0f, oy = canvas.getY() + 2.0f;
    const auto ow = juce::jmax (canvas.getWidth() - 4.0f, 0.0f), oh = juce::jmax (canvas.getHeight() - 4.0f, 0.0f);
    geo.outer = { ox, oy, ow, oh };
    // Each ear takes 5 % and the plate 90 % of the outer width, so the plate exactly fills the
    // space between the ears. Example: canvas 1000 x 400 gives outer (2, 2, 996, 396), earWidth
    // 49.8 and plate x 51.8 to 948.2, which is where the right ear begins.
    geo.earWidth = 0.05f * ow;
    // The plate starts 1.2 % of the height down and takes 97.6 % of it, leaving equal 1.2 % bands
    // above and below.
    geo.plate = { ox + geo.earWidth, oy + 0.012f * oh, juce::jmax (0.9f * ow, 0.0f), juce::jmax (0.976f * oh, 0.0f) };
    geo.textColumn = geo.plate.getX() + 0.034f * geo.plate.getWidth();
    return geo;
}

void drawProceduralPanel (juce::Graphics& g, juce::Rectangle<float> canvas, const ProceduralPanelValues& values)
{
    const auto geo = computeProceduralPanelGeometry (canvas);
    const auto& outer = geo.outer;
    const auto& plate = geo.plate;
    const auto ix = plate.getX(), iy = plate.getY(), iw = plate.getWidth(), ih = plate.getHeight();
    const auto e = geo.earWidth;

    // The canvas is filled first, so its corners outside the rounded frame are never left
    // transparent.
    g.fillAll (juce::Colour (0xff101110));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5c5e5d), outer.getX(), outer.getY(),
                                             juce::Colour (0xff1d1f1f), outer.getRight(), outer.getBottom(), false));
    g.fillRoundedRectangle (outer, 0.018f * canvas.getHeight());

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb5b4af), ix, iy, juce::Colour (0xff8d918b), ix + iw, iy + ih, false));
    g.fillRoundedRectangle (plate, 0.012f * ih);

    // Texture and grain are inset by 1 and 2 pixels so they stay inside the plate's outline drawn
    // after them.
    drawPanelTexture (g, { ix + 1.0f, iy + 1.0f, juce::jmax (iw - 2.0f, 0.0f), juce::jmax (ih - 2.0f, 0.0f) });
    drawPanelGrain (g, { ix + 2.0f, iy + 2.0f, juce::jmax (iw - 4.0f, 0.0f), juce::jmax (ih - 4.0f, 0.0f) });

    g.setColour (juce::Colour (0xff353733));
    g.drawRoundedRectangle (plate, 0.012f * ih, 2.2f);
    g.setColour (juce::Colour (0x6bffffff));
    g.drawLine (ix + 4.0f, iy + 2.0f, ix + iw - 4.0f, iy + 2.0f, 1.0f);

    // Each ear gets its own grain and two mounting slots; the ears are not covered by the plate,
    // so they keep the frame's darker gradient.
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto x0 = geo.earLeft (ear);
        drawPanelGrain (g, { x0 + 2.0f, outer.getY() + 2.0f, juce::jmax (e - 4.0f, 0.0f), juce::jmax (outer.getHeight() - 4.0f, 0.0f) });

        for (int slot = 0; slot < 2; ++slot)
        {
            const auto r = geo.mountingSlot (ear, slot);
            const auto corner = 0.4f * r.getHeight();
            g.setColour (juce::Colour (0xff050605));
            g.fillRoundedRectangle (r, corner);
            g.setColour (juce::Colour (0x6b85847b));
            g.drawRoundedRectangle (r, corner, 1.0f);
        }
    }

    // The strip of small cells along the bottom edge of the plate.
    g.setColour (juce::Colour (0xff201f1c));
    g.fillRect (juce::Rectangle<float> (ix, iy + 0.95f * ih, iw, 0.045f * ih));

    // The strip is split into 33 equal cells, each inset 1 pixel on every side so a dark seam
    // shows between neighbours.
    const auto cellWidth = iw / 33.0f;
    for (int i = 0; i < 33; ++i)
    {
        const juce::Rectangle<float> cell (ix + (float) i * cellWidth + 1.0f, iy + 0.95f * ih + 1.0f, cellWidth - 2.0f, 0.038f * ih);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcecbc0), cell.getX(), cell.getY(),
                                                 juce::Colour (0xff4c4c46), cell.getX(), cell.getBottom(), false));
        g.fillRoundedRectangle (cell, 1.5f);
    }

    for (int i = 0; i < 6; ++i)
        drawScrew (g, geo.screwCentre (i), geo.screwRadius());

    // Texts and boxes are drawn last so that nothing else covers them.
    drawTextsAndBoxes (g, geo, values);
}

void drawPanelTexture (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawPanelTextureImage (g, getPanelTextureImage(), area);
}

void drawPanelTextureImage (juce::Graphics& g, const juce::Image& texture, juce::Rectangle<float> area)
{
    // A null image draws nothing, leaving the plate's gradient bare.
    if (texture.isNull())
        return;

    // The texture is blended at 42 % over the gradient; opacity is reset afterwards so later
    // drawing on the same context is not faded.
    g.setOpacity (0.42f);
    g.drawImage (texture, roundedToPixels (area).toFloat(), juce::RectanglePlacement::stretchToFit);
    g.setOpacity (1.0f);
}

GrainSpeck getGrainSpeck (int index, juce::Rectangle<float> area) noexcept
{
    // Everything about a speck derives from its index through sines, so a given index and area
    // always give the same speck.
    const auto t = 17.1739f * (float) index;
    const auto b = unitSine (2.33f * t);
    const auto base = juce::Colour (b > 0.5f ? 0xfffffcef : 0xff3f403c);
    // b picks light or dark ink; alpha grows with b's distance from 0.5, from 0.015 up to 0.0385,
    // so the specks stay faint.
    const auto alpha = std::abs (b - 0.5f) * 0.047f + 0.015f;

    const auto x = area.getX() + unitSine (1.381f * t + 0.31f) * area.getWidth();
    const auto y = area.getY() + unitSine (0.713f * t + 1.12f) * area.getHeight();
    // Widths range from 0.45 to 2.3 pixels and heights from 0.35 to 1.65, whatever the area size.
    const auto w = unitSine (0.39f * t) * 1.85f + 0.45f;
    const auto h = unitSine (0.91f * t) * 1.3f + 0.35f;
    return { base.withAlpha (alpha), { x, y, w, h } };
}

void drawPanelGrain (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Specks are placed inside the area because unitSine stays within 0..1; 520 of them are drawn
    // on each call.
    for (int i = 0; i < 520; ++i)
    {
        const auto speck = getGrainSpeck (i, area);
        g.setColour (speck.colour);
        g.fillEllipse (speck.ellipse);
    }

    g.setColour (juce::Colour (0x053d3d39));
    // 150 faint scratches follow, each between 1 % and 4.6 % of the area's width long and tilted
    // by at most 0.8 pixel.
    for (int i = 0; i < 150; ++i)
    {
        const auto t = 31.351f * (float) i;
        const auto x = area.getX() + unitSine (1.13f * t) * area.getWidth();
        const auto y = area.getY() + unitSine (0.271f * t + 0.72f) * area.getHeight();
        const auto length = (unitSine (0.57f * t) * 0.036f + 0.01f) * area.getWidth();
        g.drawLine (x, y, x + length, y + 0.8f * std::sin (t), 0.48f);
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float r)
{
    const auto sx = centre.x, sy = centre.y;
    const auto circle = [sx, sy] (float radius) { return juce::Rectangle<float> (sx - radius, sy - radius, 2.0f * radius, 2.0f * radius); };

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe7e5d8), sx - r, sy - r, juce::Colour (0xff2d302e), sx + r, sy + r, false));
    g.fillEllipse (circle (r));
    g.setColour (juce::Colour (0xff171918));
    g.drawEllipse (circle (r), 1.35f);

    // The inner boss has 58 % of the screw's radius, with its gradient offset towards the top-left
    // like the rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8e8d85), sx - 0.55f * r, sy - 0.58f * r,
                                             juce::Colour (0xff2d302d), sx + 0.65f * r, sy + 0.68f * r, false));
    g.fillEllipse (circle (0.58f * r));

    // The slot width never falls below 1 pixel, so the cross stays visible on small screws.
    const auto slot = juce::jmax (0.18f * r, 1.0f);
    g.setColour (juce::Colour (0xff1b1d1b));
    g.drawLine (sx - 0.43f * r, sy, sx + 0.43f * r, sy, slot);
    g.drawLine (sx, sy - 0.43f * r, sx, sy + 0.43f * r, slot);

    g.setColour (juce::Colour (0xa6cbc8bc));
    // A short light stroke above the slot's centre reads as a reflection on the head.
    g.drawLine (sx - 0.34f * r, sy - 0.34f * r, sx + 0.2f * r, sy - 0.34f * r, 0.75f);
}
