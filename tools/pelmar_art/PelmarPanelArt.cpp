#include "PelmarPanelArt.h"

#include "PanelRaster.h"

#include <cmath>

namespace pelmar_art
{
namespace
{
constexpr int width = 1024;
constexpr int height = 1536;

// Where the focus dial's ring sits on the grid (the dial centres its ring a little above
// the middle of its 876-unit square at (74, 286); the ring radius is about 360 units).
constexpr float dialX = 512.0f;
constexpr float dialY = 720.0f;

const Rgb black {};
const Rgb white { 1.0f, 1.0f, 1.0f };
const Rgb coolLight = Rgb::fromHex (0xb8d4dc);
const Rgb green = Rgb::fromHex (0x7de1b1);
const Rgb amber = Rgb::fromHex (0xe6b45d);

float smoothStep (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

juce::Path roundedRect (float x, float y, float w, float h, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (x, y, w, h, corner);
    return p;
}

juce::Path circle (float cx, float cy, float radius)
{
    juce::Path p;
    p.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    return p;
}

juce::Path annulus (float cx, float cy, float outer, float inner)
{
    auto p = circle (cx, cy, outer);
    p.addEllipse (cx - inner, cy - inner, 2.0f * inner, 2.0f * inner);
    p.setUsingNonZeroWinding (false);
    return p;
}

Mask maskOf (const juce::Path& path)
{
    return Mask::fromPath (path, width, height);
}

// A vertical gradient between two colours over a span of y.
Canvas::Shader vertical (juce::uint32 top, juce::uint32 bottom, float y0, float y1)
{
    const auto a = Rgb::fromHex (top);
    const auto b = Rgb::fromHex (bottom);
    return [=] (float, float y) { return a.mixedWith (b, juce::jlimit (0.0f, 1.0f, (y - y0) / (y1 - y0))); };
}

// A surface standing out of the panel: a soft shadow below and to the right, a faint
// glow above and to the left (light comes from the upper left), a lit top edge.
void raised (Canvas& canvas, const juce::Path& shape, const Canvas::Shader& fill, float depth)
{
    const auto m = maskOf (shape);
    const auto d = juce::roundToInt (depth * 0.5f);

    canvas.paint (m.shifted (d, juce::roundToInt (depth * 0.8f)).blur (depth * 2.0f), black, 0.62f);
    canvas.paint (m.shifted (-d, -d).blur (depth * 1.6f), coolLight, 0.045f);
    canvas.paint (m, fill);

    canvas.paint (Mask (m).subtract (m.shifted (0, 2)).blur (1.0f), white, 0.10f);
    canvas.paint (Mask (m).subtract (m.shifted (0, -2)).blur (1.0f), black, 0.45f);
}

// A well pressed into the panel: its floor darkened by an inner shadow from the upper
// left edge, with a catch of light on the lower lip.
void recessed (Canvas& canvas, const juce::Path& shape, const Canvas::Shader& fill, float depth)
{
    const auto m = maskOf (shape);
    const auto outside = m.inverted();
    const auto d = juce::jmax (1, juce::roundToInt (depth * 0.45f));

    canvas.paint (m.shifted (0, -2).subtract (m).blur (1.2f), black, 0.55f);
    canvas.paint (m.shifted (0, 2).subtract (m).blur (1.2f), coolLight, 0.10f);

    canvas.paint (m, fill);
    canvas.paint (outside.shifted (d, d).blur (depth * 1.5f).multiply (m), black, 0.80f);
    canvas.paint (outside.shifted (-d / 2, -d / 2).blur (depth).multiply (m), coolLight, 0.035f);
}

void drawBackground (Canvas& canvas)
{
    const auto top = Rgb::fromHex (0x1b2024);
    const auto bottom = Rgb::fromHex (0x0e1113);

    canvas.fill ([=] (float x, float y)
    {
        auto c = top.mixedWith (bottom, y / (float) height);

        // A broad, cool light over the upper middle of the panel.
        const auto light = 1.0f - juce::jmin (1.0f, std::hypot (x - 512.0f, (y - 460.0f) * 0.8f) / 820.0f);
        c = c.mixedWith (coolLight, 0.05f * light * light);

        // Corners fall off into shadow.
        const auto edge = std::hypot ((x - 512.0f) / 512.0f, (y - 768.0f) / 768.0f);
        return c.scaled (1.0f - 0.28f * smoothStep (0.75f, 1.45f, edge));
    });

    // An engraved line around the edge makes the picture read as one moulded panel.
    const auto groove = Mask::fromStroke (roundedRect (22.0f, 22.0f, 980.0f, 1492.0f, 40.0f), 2.0f, width, height);
    canvas.paint (groove, black, 0.55f);
    canvas.paint (groove.shifted (1, 2).subtract (groove), coolLight, 0.06f);
}

void drawScrews (Canvas& canvas)
{
    const juce::Point<float> places[] = { { 50, 50 }, { 974, 50 }, { 50, 1486 }, { 974, 1486 } };
    const float slotAngles[] = { 0.35f, 1.2f, 2.3f, 0.9f };

    for (int i = 0; i < 4; ++i)
    {
        const auto p = places[i];
        const auto metal = Rgb::fromHex (0x4a5357);
        const auto dark = Rgb::fromHex (0x171b1d);

        raised (canvas, circle (p.x, p.y, 11.0f),
                [=] (float x, float y)
                {
                    const auto t = juce::jlimit (0.0f, 1.0f, ((x - p.x) + (y - p.y) + 16.0f) / 32.0f);
                    return metal.mixedWith (dark, t);
                },
                5.0f);

        juce::Path slot;
        slot.addRoundedRectangle (-7.5f, -1.6f, 15.0f, 3.2f, 1.6f);
        slot.applyTransform (juce::AffineTransform::rotation (slotAngles[i]).translated (p.x, p.y));
        canvas.paint (maskOf (slot), Rgb::fromHex (0x07090a), 0.9f);
    }
}

void drawHeader (Canvas& canvas)
{
    // The settings key sits in a shallow socket.
    recessed (canvas, roundedRect (897.0f, 84.0f, 64.0f, 64.0f, 14.0f), vertical (0x0b0e10, 0x111518, 84.0f, 148.0f), 7.0f);

    // The release buttons share one long well; engraved stops separate the three places.
    recessed (canvas, roundedRect (88.0f, 148.0f, 848.0f, 108.0f, 22.0f), vertical (0x090b0d, 0x0f1315, 148.0f, 256.0f), 14.0f);

    for (const auto x : { 369.0f, 654.0f })
    {
        const auto stop = maskOf (roundedRect (x - 1.0f, 172.0f, 2.0f, 64.0f, 1.0f));
        canvas.paint (stop, black, 0.7f);
        canvas.paint (stop.shifted (1, 0).subtract (stop), coolLight, 0.07f);
    }
}

void drawDial (Canvas& canvas)
{
    // A soft collar standing out of the panel, with a deep dish pressed into it.
    const auto collarLight = Rgb::fromHex (0x22282c);
    const auto collarDark = Rgb::fromHex (0x111417);

    raised (canvas, circle (dialX, dialY, 436.0f),
            [=] (float x, float y)
            {
                const auto t = juce::jlimit (0.0f, 1.0f, ((x - dialX) + (y - dialY)) / 1100.0f + 0.5f);
                return collarLight.mixedWith (collarDark, t);
            },
            22.0f);

    recessed (canvas, circle (dialX, dialY, 404.0f),
              [] (float x, float y)
              {
                  const auto r = std::hypot (x - dialX, y - dialY) / 404.0f;
                  return Rgb::fromHex (0x07090a).mixedWith (Rgb::fromHex (0x101417), r * r);
              },
              26.0f);

    // The channel the level and range arcs run in.
    recessed (canvas, annulus (dialX, dialY, 392.0f, 334.0f), [] (float, float) { return Rgb::fromHex (0x07090a); }, 7.0f);

    // The inner platter: dark graphite with a circular-brushed sheen that catches the
    // light on the upper-left and lower-right diagonals.
    const auto platterBase = Rgb::fromHex (0x111518);
    const auto platterSheen = Rgb::fromHex (0x262b2e);

    raised (canvas, circle (dialX, dialY, 326.0f),
            [=] (float x, float y)
            {
                const auto dx = x - dialX;
                const auto dy = y - dialY;
                const auto radius = std::hypot (dx, dy);
                const auto angle = std::atan2 (dy, dx);
                const auto sheen = std::pow (0.5f + 0.5f * std::cos (2.0f * (angle + juce::MathConstants<float>::pi * 0.25f)), 3.0f);

                // Fine concentric turning marks, a hash per ring of about 0.7 units.
                const auto ring = (juce::uint32) (radius * 1.4f);
                const auto hash = (float) ((ring * 2654435761u) >> 24) / 255.0f;
                const auto falloff = 1.0f - 0.35f * smoothStep (0.6f, 1.0f, radius / 326.0f);

                return platterBase.mixedWith (platterSheen, (0.4f * sheen + 0.1f * hash) * falloff);
            },
            10.0f);

    // A faint green glow in the middle of the platter, where the readouts light up.
    canvas.paint (maskOf (circle (dialX, dialY, 250.0f)).blur (180.0f), green, 0.05f);

    // Engraved marks in the two gaps between the arcs.
    for (const auto side : { -1.0f, 1.0f })
    {
        const auto notch = maskOf (roundedRect (dialX + side * 363.0f - 9.0f, dialY - 2.0f, 18.0f, 4.0f, 2.0f));
        canvas.paint (notch, black, 0.8f);
        canvas.paint (notch.shifted (0, 2).subtract (notch), coolLight, 0.08f);
    }
}

void drawDeck (Canvas& canvas)
{
    raised (canvas, roundedRect (72.0f, 1182.0f, 880.0f, 258.0f, 30.0f), vertical (0x1d2327, 0x121619, 1182.0f, 1440.0f), 18.0f);

    auto floorBetween = [] (float y0, float y1) { return vertical (0x080a0c, 0x101416, y0, y1); };

    // INT, EXT and LISTEN stand in one tall well at the left.
    recessed (canvas, roundedRect (95.0f, 1226.0f, 131.0f, 165.0f, 16.0f), floorBetween (1226.0f, 1391.0f), 11.0f);

    // A round socket under each knob, lit from the centre of the lower rim.
    for (const auto cx : { 335.0f, 513.0f })
    {
        recessed (canvas, circle (cx, 1267.0f, 66.0f),
                  [=] (float x, float y)
                  {
                      const auto r = std::hypot (x - cx, y - 1267.0f) / 66.0f;
                      return Rgb::fromHex (0x07090a).mixedWith (Rgb::fromHex (0x121619), r * r);
                  },
                  14.0f);
    }

    // Slots for DUCK and BYPASS.
    for (const auto x : { 274.0f, 452.0f })
        recessed (canvas, roundedRect (x, 1368.0f, 122.0f, 52.0f, 12.0f), floorBetween (1368.0f, 1420.0f), 8.0f);

    // Channels for the two filter bars, each tinted faintly in its bar's accent.
    recessed (canvas, roundedRect (656.0f, 1224.0f, 272.0f, 54.0f, 12.0f), floorBetween (1224.0f, 1278.0f), 8.0f);
    recessed (canvas, roundedRect (656.0f, 1344.0f, 272.0f, 53.0f, 12.0f), floorBetween (1344.0f, 1397.0f), 8.0f);
    canvas.paint (maskOf (roundedRect (664.0f, 1229.0f, 256.0f, 44.0f, 6.0f)).blur (16.0f), green, 0.035f);
    canvas.paint (maskOf (roundedRect (664.0f, 1348.0f, 256.0f, 44.0f, 6.0f)).blur (16.0f), amber, 0.03f);

}

void drawFooter (Canvas& canvas)
{
    // A row of vent slots under the deck.
    for (int i = 0; i < 7; ++i)
    {
        const auto x = 512.0f + (float) (i - 3) * 50.0f - 17.0f;
        recessed (canvas, roundedRect (x, 1472.0f, 34.0f, 8.0f, 4.0f), [] (float, float) { return Rgb::fromHex (0x050607); }, 3.0f);
    }
}
} // namespace

juce::Image drawPelmarPanel()
{
    Canvas canvas (width, height);

    drawBackground (canvas);
    drawScrews (canvas);
    drawHeader (canvas);
    drawDial (canvas);
    drawDeck (canvas);
    drawFooter (canvas);

    return canvas.toImage();
}
} // namespace pelmar_art
