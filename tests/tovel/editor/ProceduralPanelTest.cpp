/*
 * Tests the procedurally drawn rack panel in three groups. computeProceduralPanelGeometry turns a
 * canvas rectangle into a frame, two ears with mounting slots, a plate, screws and a text column;
 * getGrainSpeck places the faint grain; drawProceduralPanel paints the whole panel. Each render
 * test computes the geometry for the same canvas it draws, and samples brightness or redness at
 * fractions of that plate, so the checks follow the layout rather than fixed pixels. The last
 * tests cover the texture, font fallback and screw helpers on their own.
 */
#include "editor/TovelFonts.h"
#include "editor/TovelProceduralPanel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// An image cannot have a zero size, so it is made at least 1 x 1. The drawing rectangle keeps the
// requested size, so 0 x 0 and 3 x 1 canvases still reach drawProceduralPanel. The default values
// are the ones the value-box test treats as its baseline.
juce::Image renderPanel (int width, int height, ProceduralPanelValues values = { 36, 45, 42 })
{
    juce::Image image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true);
    juce::Graphics g (image);
    drawProceduralPanel (g, { 0.0f, 0.0f, (float) width, (float) height }, values);
    return image;
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
{
    // Uses floor so a fractional point reads the pixel that contains it: for example, 12.9 reads
    // column 12.
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

float brightness (juce::Colour c)
{
    // Plain mean of the three channels from 0 to 1. Alpha is ignored, which is sound here because
    // the panel paints opaque pixels.
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}

bool isReddish (juce::Colour c)
{
    // Red must exceed 90 and be more than twice both green and blue: (200, 60, 50) passes, while
    // (200, 110, 50) fails on green.
    return c.getRed() > 90 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue();
}

// Pixels of a rectangle darker than a brightness, for checking that something was drawn
// there without depending on glyph shapes.
int countDarkPixels (const juce::Image& image, juce::Rectangle<float> area, float below)
{
    int count = 0;
    // Clipping to the image keeps an area that runs past an edge from reading outside the image.
    const auto r = area.getSmallestIntegerContainer().getIntersection (image.getBounds());
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) < below)
                ++count;
    return count;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never count as equal, so a size change cannot pass as the same
    // picture.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// The expected numbers fit fixed proportions of a 1368 x 456 canvas. Outer is inset 2 px on each
// side, giving 1364 x 452. Each ear is 5% of 1364, which is 68.2. The plate starts at the ear's
// inner edge, 2 + 68.2 = 70.2, and is 1364 - 2 x 68.2 = 1227.6 wide. Vertically it is inset 1.2%
// of 452, which is 5.424, giving 7.424 and 441.152. The text column lies 3.4% of the plate width
// to the right of the plate, at 111.9384.
TEST (ProceduralPanelGeometry, DefaultCanvasGivesFrameEarsPlateAndSlots)
{
    const auto geo = computeProceduralPanelGeometry ({ 0.0f, 0.0f, 1368.0f, 456.0f });

    EXPECT_EQ (geo.outer, juce::Rectangle<float> (2.0f, 2.0f, 1364.0f, 452.0f));
    EXPECT_NEAR (geo.earWidth, 68.2f, 1e-4f);
    EXPECT_NEAR (geo.plate.getX(), 70.2f, 1e-4f);
    EXPECT_NEAR (geo.plate.getY(), 7.424f, 1e-4f);
    EXPECT_NEAR (geo.plate.getWidth(), 1227.6f, 1e-3f);
    EXPECT_NEAR (geo.plate.getHeight(), 441.152f, 1e-3f);
    EXPECT_NEAR (geo.textColumn, 111.9384f, 1e-3f);

    const auto upper = geo.mountingSlot (0, 0);
    // The slots also scale with the ear: x = 2 + 0.16 x 68.2 and width = 0.68 x 68.2. Their
    // centres sit at 2 + 0.25 x 452 = 115 and 2 + 0.67 x 452 = 304.84. The right ear starts at
    // 1297.8, which puts its slot at 1308.712.
    EXPECT_NEAR (upper.getX(), 12.912f, 1e-4f);
    EXPECT_NEAR (upper.getWidth(), 46.376f, 1e-4f);
    EXPECT_NEAR (upper.getCentreY(), 115.0f, 1e-4f);
    EXPECT_NEAR (geo.mountingSlot (0, 1).getCentreY(), 304.84f, 1e-3f);
    EXPECT_NEAR (geo.mountingSlot (1, 0).getX(), 1308.712f, 1e-3f);
}

TEST (ProceduralPanelGeometry, CanvasSmallerThanTheFrameMarginGivesEmptyPanels)
{
    // Each of these canvases leaves no room once the 2 px frame inset is taken from both sides:
    // for example, 4 x 4 becomes 0 x 0.
    for (const auto canvas : { juce::Rectangle<float> (0, 0, 0, 0), juce::Rectangle<float> (5, 5, 3, 1),
                               juce::Rectangle<float> (0, 0, 4, 4) })
    {
        const auto geo = computeProceduralPanelGeometry (canvas);
        EXPECT_TRUE (geo.outer.isEmpty()) << canvas.toString();
        EXPECT_TRUE (geo.plate.isEmpty()) << canvas.toString();
        // The size must be clamped at zero rather than go negative, so callers can draw empty
        // rectangles.
        EXPECT_GE (geo.plate.getWidth(), 0.0f);
        EXPECT_GE (geo.plate.getHeight(), 0.0f);
    }
}

TEST (PanelGrain, FirstSpeckIsDarkFaintAndPlacedByItsSines)
{
    const juce::Rectangle<float> area (10.0f, 20.0f, 1000.0f, 400.0f);
    const auto speck = getGrainSpeck (0, area);

    // The colour is checked apart from its alpha: the speck's RGB must be 0x3f403c and its alpha
    // only 4.
    EXPECT_EQ (speck.colour.withAlpha ((juce::uint8) 255), juce::Colour (0xff3f403c));
    EXPECT_EQ (speck.colour.getAlpha(), 4);
    EXPECT_NEAR (speck.ellipse.getWidth(), 1.375f, 1e-5f);
    EXPECT_NEAR (speck.ellipse.getHeight(), 1.0f, 1e-5f);
    // Position is area origin plus a fraction of the area's size, so the same index lands at the
    // same relative spot in any area.
    EXPECT_NEAR (speck.ellipse.getX(), 10.0f + 0.65253f * 1000.0f, 0.05f);
    EXPECT_NEAR (speck.ellipse.getY(), 20.0f + 0.95005f * 400.0f, 0.05f);
}

TEST (PanelGrain, SpecksStayFaintAndNearTheArea)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 300.0f, 100.0f);
    int light = 0;
    // Over 520 indices no speck may be more than faintly visible (alpha at most 10), and none may
    // spill more than 2.5 px outside the area.
    for (int i = 0; i < 520; ++i)
    {
        const auto speck = getGrainSpeck (i, area);
        EXPECT_LE (speck.colour.getAlpha(), 10) << i;
        EXPECT_TRUE (area.expanded (2.5f).contains (speck.ellipse)) << i;
        light += speck.colour.getBrightness() > 0.5f ? 1 : 0;
    }
    // Light specks must make up between 100 and 420 of the 520, so the grain mixes light and dark
    // specks.
    EXPECT_GT (light, 100);
    EXPECT_LT (light, 420);
}

TEST (ProceduralPanel, DrawsFrameEarsPlateScrewsCellsAndBoxesWhereTheyBelong)
{
    const auto image = renderPanel (1368, 456);
    const auto geo = computeProceduralPanelGeometry ({ 0.0f, 0.0f, 1368.0f, 456.0f });
    const auto& plate = geo.plate;
    // Maps fractions of the plate to image coordinates, so at (0.5, 0.5) is the plate's centre.
    const auto at = [&] (float fx, float fy) { return juce::Point<float> (plate.getX() + fx * plate.getWidth(), plate.getY() + fy * plate.getHeight()); };

    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff101110)) << "background outside the rounded frame";

    // Mounting slots are nearly black holes in the ears; the ears themselves are mid grey.
    for (int ear = 0; ear < 2; ++ear)
        for (int slot = 0; slot < 2; ++slot)
            EXPECT_LT (brightness (pixelAt (image, geo.mountingSlot (ear, slot).getCentre())), 0.05f) << ear << slot;
    // The sample sits halfway across the left ear and 45% down, a spot that must be brighter than
    // the near-black slots.
    EXPECT_GT (brightness (pixelAt (image, { geo.outer.getX() + 0.5f * geo.earWidth, geo.outer.getY() + 0.45f * geo.outer.getHeight() })), 0.12f);

    // The front plate is light metal wherever nothing is printed on it.
    for (const auto p : { at (0.5f, 0.5f), at (0.2f, 0.55f), at (0.9f, 0.6f) })
        EXPECT_GT (brightness (pixelAt (image, p)), 0.45f) << p.toString();

    // Each screw's cross slot is dark at its centre, its head light at the upper left.
    for (int i = 0; i < 6; ++i)
    {
        const auto c = geo.screwCentre (i);
        const auto r = geo.screwRadius();
        EXPECT_LT (brightness (pixelAt (image, c)), 0.2f) << "screw " << i;
        // The upper-left point of the head must be brighter than the point mirrored through the
        // centre, so the head is lit from the top left.
        EXPECT_GT (brightness (pixelAt (image, c + juce::Point<float> (-0.75f * r, -0.55f * r))), brightness (pixelAt (image, c + juce::Point<float> (0.75f * r, 0.55f * r)))) << "screw " << i;
    }

    // The 33 cells: light at their top, dark at their bottom, separated by the dark strip.
    const auto cellWidth = plate.getWidth() / 33.0f;
    // The cell row starts 95% down the plate plus 1 px, and each cell is 3.8% of the plate high.
    const auto cellTop = plate.getY() + 0.95f * plate.getHeight() + 1.0f;
    const auto cellHeight = 0.038f * plate.getHeight();
    // Stepping by 8 samples cells 0, 8, 16, 24 and 32, which covers both ends of the row.
    for (int i = 0; i < 33; i += 8)
    {
        const auto x = plate.getX() + ((float) i + 0.5f) * cellWidth;
        EXPECT_GT (brightness (pixelAt (image, { x, cellTop + 0.2f * cellHeight })), brightness (pixelAt (image, { x, cellTop + 0.85f * cellHeight }))) << "cell " << i;
    }
    // One cell width past the plate's left edge is the border between cells 0 and 1, where the
    // dark strip must show.
    EXPECT_LT (brightness (pixelAt (image, { plate.getX() + cellWidth, cellTop + 0.5f * cellHeight })), 0.2f) << "gap between cells";

    // The red HF box, the red stepped rule and the three dark value boxes.
    EXPECT_TRUE (isReddish (pixelAt (image, at (0.102f + 0.004f, 0.69f + 0.006f))));
    EXPECT_TRUE (isReddish (pixelAt (image, { geo.textColumn + 0.06f * plate.getWidth(), plate.getY() + 0.295f * plate.getHeight() })));
    EXPECT_TRUE (isReddish (pixelAt (image, { geo.textColumn + 0.2f * plate.getWidth(), plate.getY() + 0.095f * plate.getHeight() })));
    // The same inset is applied to the top-left corners of the gain, peak and mix boxes.
    for (const auto box : { at (0.248f + 0.004f, 0.792f + 0.024f), at (0.706f + 0.004f, 0.792f + 0.024f), at (0.488f + 0.004f, 0.812f + 0.022f) })
        EXPECT_LT (brightness (pixelAt (image, box)), 0.25f) << box.toString();
}

TEST (ProceduralPanel, PrintsBrandTextsAndLegends)
{
    const auto image = renderPanel (1368, 456);
    const auto geo = computeProceduralPanelGeometry ({ 0.0f, 0.0f, 1368.0f, 456.0f });
    const auto ix = geo.plate.getX(), iy = geo.plate.getY(), iw = geo.plate.getWidth(), ih = geo.plate.getHeight();
    const auto lx = geo.textColumn;

    // Each area is placed from the plate or the text column. Requiring more than 10 pixels darker
    // than 0.3 proves that something was printed there, without relying on font metrics.
    const struct { const char* name; juce::Rectangle<float> area; } legends[] = {
        { "LEVELING AMPLIFIER", { lx + 0.163f * iw, iy + 0.13f * ih, 0.13f * iw, 0.045f * ih } },
        { "DIGITAL-ANALOG OPTICAL COMPRESSOR", { lx, iy + 0.325f * ih, 0.24f * iw, 0.04f * ih } },
        { "BROADCAST LEVELING AMPLIFIER", { lx, iy + 0.365f * ih, 0.24f * iw, 0.04f * ih } },
        { "GAIN", { ix + 0.201f * iw, iy + 0.748f * ih, 0.14f * iw, 0.04f * ih } },
        { "PEAK REDUCTION", { ix + 0.639f * iw, iy + 0.748f * ih, 0.18f * iw, 0.04f * ih } },
        { "GAIN REDUCTION", { ix + 0.842f * iw, iy + 0.095f * ih, 0.11f * iw, 0.04f * ih } },
    };

    for (const auto& legend : legends)
        EXPECT_GT (countDarkPixels (image, legend.area, 0.3f), 10) << legend.name;

    int redBadge = 0;
    // The badge area must hold more than 100 reddish pixels.
    const auto badge = juce::Rectangle<float> (lx, iy + 0.105f * ih, 0.19f * iw, 0.105f * ih).getSmallestIntegerContainer();
    for (int y = badge.getY(); y < badge.getBottom(); ++y)
        for (int x = badge.getX(); x < badge.getRight(); ++x)
            redBadge += isReddish (image.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (redBadge, 100);
}

TEST (ProceduralPanel, ValueBoxesFollowTheValues)
{
    const auto a = renderPanel (1368, 456, { 36, 45, 42 });
    const auto b = renderPanel (1368, 456, { 100, 45, 42 });
    const auto geo = computeProceduralPanelGeometry ({ 0.0f, 0.0f, 1368.0f, 456.0f });
    const auto& plate = geo.plate;
    // This is the gain box from the previous test, at 0.248 and 0.792 of the plate.
    const auto gainBox = juce::Rectangle<float> (plate.getX() + 0.248f * plate.getWidth(), plate.getY() + 0.792f * plate.getHeight(),
                                                 0.046f * plate.getWidth(), 0.047f * plate.getHeight()).getSmallestIntegerContainer();

    // Changing only the first value from 36 to 100 must change the gain box, while the patch 300
    // px to its right stays identical to the last pixel.
    EXPECT_FALSE (sameImage (a.getClippedImage (gainBox), b.getClippedImage (gainBox)));
    EXPECT_TRUE (sameImage (a.getClippedImage (gainBox.withX (gainBox.getX() + 300)), b.getClippedImage (gainBox.withX (gainBox.getX() + 300))));
}

TEST (ProceduralPanel, SamePictureOnEveryPaint)
{
    // Two renders must match pixel for pixel, so nothing in the drawing, including the grain, may
    // vary between paints.
    EXPECT_TRUE (sameImage (renderPanel (900, 300), renderPanel (900, 300)));
}

TEST (ProceduralPanel, TinyAndOffsetCanvasesDrawWithoutFault)
{
    // These canvases are smaller than the frame inset or barely larger. The test only requires
    // that drawing them returns.
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 1), juce::Point<int> (4, 4), juce::Point<int> (30, 10) })
        renderPanel (size.x, size.y);

    // The background fill covers the whole context, the bands beside a centred canvas too.
    juce::Image image (juce::Image::ARGB, 900, 400, true);
    {
        juce::Graphics g (image);
        // The canvas starts 50 px down a 400 px image. Row 20 lies above the canvas, yet it must
        // still get the background colour.
        drawProceduralPanel (g, { 0.0f, 50.0f, 900.0f, 300.0f }, {});
    }
    EXPECT_EQ (image.getPixelAt (450, 20), juce::Colour (0xff101110));
}

TEST (PanelTexture, MissingTextureDrawsNothing)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        drawPanelTextureImage (g, juce::Image(), { 0.0f, 0.0f, 40.0f, 40.0f });
    }
    // The image was cleared to transparent, so any drawing would change this pixel.
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::transparentBlack);
}

TEST (PanelFonts, MissingNamedFacesFallBackToTheDefaultWithTheirWeight)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    const auto defaultName = juce::Font (12.0f).getTypefacePtr()->getName();

    // Each branch runs only when its face is absent, so the results depend on the fonts installed
    // on the machine.
    if (! installed.contains ("Impact", true))
    {
        const auto impact = makeTovelFont ("Impact", 20.0f, juce::Font::bold);
        EXPECT_TRUE (impact.isBold());
        EXPECT_EQ (impact.getTypefacePtr()->getName(), defaultName);
        EXPECT_EQ (impact.getHeight(), 20.0f);
        // The fallback keeps bold and the requested height, and it is narrowed.
        EXPECT_LT (impact.getHorizontalScale(), 1.0f) << "narrowed like the condensed face it stands in for";
    }

    if (! installed.contains ("Segoe Script", true))
    {
        const auto script = makeTovelFont ("Segoe Script", 20.0f, juce::Font::plain);
        EXPECT_TRUE (script.isItalic());
        EXPECT_FALSE (script.isBold());
        EXPECT_EQ (script.getHorizontalScale(), 1.0f);
        EXPECT_EQ (script.getTypefacePtr()->getName(), defaultName);
    }

    if (! installed.isEmpty())
        EXPECT_EQ (makeTovelFont (installed[0], 20.0f, juce::Font::plain).getTypefaceName(), installed[0]);
}

TEST (PanelScrew, HeadRimDomeAndSlot)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        // A 40 px screw centred at (50, 50) fits inside the 100 px image.
        drawScrew (g, { 50.0f, 50.0f }, 40.0f);
    }
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "outside the head";
    // (50, 38) lies 12 px straight above the centre, on the vertical arm of the cross slot.
    EXPECT_LT (brightness (image.getPixelAt (50, 38)), 0.15f) << "vertical slot";
    EXPECT_GT (brightness (image.getPixelAt (24, 30)), brightness (image.getPixelAt (76, 70))) << "lit from the top left";
}
} // namespace
