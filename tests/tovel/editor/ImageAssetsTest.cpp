/*
 * Tests the image helpers behind the knob and toggle artwork. These include the soft rim mask,
 * fitting an image into an area at its own aspect ratio, fitted, faded and rotated drawing, and
 * the round shadow under a toggle. They also check which image a knob name maps to, the sizes of
 * the shipped images, that each embedded image is decoded only once however often it is asked for,
 * and that bad data gives a null image.
 */
#include "editor/TovelImageAssets.h"
#include "editor/TovelImageDrawing.h"

#include <gtest/gtest.h>

namespace
{
// The image is created cleared to transparent and then filled completely with the colour.
juce::Image solidImage (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
{
    juce::Image image (format, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Compares each component with a tolerance of 1e-4, so float rounding in the fitting maths does
// not fail the check.
void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-4f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-4f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-4f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-4f);
}
} // namespace

// The mask keeps the centre fully opaque, lowers alpha towards the rim (226 at 0.975 R) and leaves
// the corners outside the disc at 196 rather than 0.
TEST (TovelImageAssets, EdgeMaskFadesTheRim)
{
    // 201 x 201: centre (100, 100), R = 100.5. The pixel (195, 124) lies at 0.975 R.
    const auto source = solidImage (juce::Image::ARGB, 201, 201, juce::Colours::white);
    auto withHole = source.createCopy();
    // A pixel that is already transparent stays at 0 afterwards, which shows the mask scales the
    // existing alpha instead of overwriting it.
    withHole.setPixelAt (100, 0, juce::Colours::transparentBlack);

    const auto masked = applyKnobEdgeMask (withHole);
    ASSERT_TRUE (masked.isValid());
    EXPECT_EQ (masked.getPixelAt (100, 100).getAlpha(), 255);
    EXPECT_EQ (masked.getPixelAt (195, 124).getAlpha(), 226);
    EXPECT_EQ (masked.getPixelAt (0, 0).getAlpha(), 196);
    EXPECT_EQ (masked.getPixelAt (200, 200).getAlpha(), 196);
    EXPECT_EQ (masked.getPixelAt (100, 0).getAlpha(), 0);
    EXPECT_EQ (masked.getPixelAt (100, 100).getRed(), 255);

    // The source is not touched.
    EXPECT_EQ (withHole.getPixelAt (0, 0).getAlpha(), 255);

    // A null image gives a null result.
    EXPECT_FALSE (applyKnobEdgeMask ({}).isValid());

    // An image without alpha still gets its rim softened.
    const auto rgb = applyKnobEdgeMask (solidImage (juce::Image::RGB, 201, 201, juce::Colours::white));
    EXPECT_EQ (rgb.getPixelAt (0, 0).getAlpha(), 196);
}

TEST (TovelImageAssets, FittingAndPivot)
{
    const juce::Image knob (juce::Image::ARGB, 1120, 1120, true);
    // A square image in a 300 x 100 area becomes 100 x 100, centred at x = (300 - 100) / 2 = 100.
    expectRect (getFittedImageBounds (knob, { 0, 0, 300, 100 }), { 100, 0, 100, 100 });

    const juce::Image toggle (juce::Image::ARGB, 560, 760, true);
    const auto fitted = getFittedImageBounds (toggle, { 0, 0, 56, 76 });
    // The 560 x 760 toggle has the same ratio as 56 x 76, so it fills the area exactly, and its
    // pivot is at (28, 40) within it.
    expectRect (fitted, { 0, 0, 56, 76 });
    EXPECT_NEAR (getTogglePivot (fitted).x, 28.0f, 1.0e-4f);
    EXPECT_NEAR (getTogglePivot (fitted).y, 40.0f, 1.0e-4f);

    // A null image, a zero-width area or a negative-height area gives empty bounds.
    EXPECT_TRUE (getFittedImageBounds ({}, { 0, 0, 10, 10 }).isEmpty());
    EXPECT_TRUE (getFittedImageBounds (knob, { 0, 0, 0, 10 }).isEmpty());
    EXPECT_TRUE (getFittedImageBounds (knob, { 0, 0, 10, -1 }).isEmpty());
}

// A square image drawn fitted into 300 x 100 covers only the middle 100 x 100 and leaves both
// sides transparent.
TEST (TovelImageAssets, DrawImageFittedCentresAndFades)
{
    const auto red = solidImage (juce::Image::ARGB, 1120, 1120, juce::Colours::red);
    juce::Image target (juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g (target);
        drawImageFitted (g, red, { 0, 0, 300, 100 }, 1.0f);
    }
    EXPECT_EQ (target.getPixelAt (50, 50).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (150, 50), juce::Colours::red);
    EXPECT_EQ (target.getPixelAt (250, 50).getAlpha(), 0);

    juce::Image faded (juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g (faded);
        // At opacity 0.5 the red square's alpha comes out near 128, allowing 2 either way for
        // blending rounding.
        drawImageFitted (g, red, { 0, 0, 300, 100 }, 0.5f);
        // Nothing for a null image or an empty area.
        drawImageFitted (g, {}, { 0, 0, 100, 100 }, 1.0f);
        drawImageFitted (g, red, { 0, 0, 0, 100 }, 1.0f);
    }
    EXPECT_NEAR (faded.getPixelAt (150, 50).getAlpha(), 128, 2);
    // The null-image and zero-width draws above added nothing, so the left side is still
    // transparent.
    EXPECT_EQ (faded.getPixelAt (50, 50).getAlpha(), 0);
}

// The image sits at (30, 20), so its pivot at local (10, 20) lands at (40, 40). A 90 degree
// clockwise turn moves the red half to the right of the pivot and the blue half to the left, and
// the lever then spans only y = 30 to 50, leaving (40, 25) empty.
TEST (TovelImageAssets, RotatedImageTurnsClockwiseAboutThePivot)
{
    // 20 x 38 lever image: red above the pivot (10, 20), blue below it.
    juce::Image lever (juce::Image::ARGB, 20, 38, true);
    lever.clear ({ 0, 0, 20, 20 }, juce::Colours::red);
    lever.clear ({ 0, 20, 20, 18 }, juce::Colours::blue);

    juce::Image target (juce::Image::ARGB, 80, 80, true);
    {
        juce::Graphics g (target);
        drawRotatedImage (g, lever, { 30, 20, 20, 38 }, 90.0f);   // pivot at (40, 40)
    }
    EXPECT_EQ (target.getPixelAt (48, 40), juce::Colours::red);    // the top turned to the right
    EXPECT_EQ (target.getPixelAt (32, 40), juce::Colours::blue);
    EXPECT_EQ (target.getPixelAt (40, 25).getAlpha(), 0);
}

// The shadow is centred on the toggle pivot: alpha 0xc7 at the centre, darker at 13 px out inside
// the ring, and nothing at 17 px in either direction, beyond the 14.616 disc.
TEST (TovelImageAssets, ToggleShadowIsARoundShadowAtThePivot)
{
    // A 560 x 760 image in (0, 0, 56, 76): r = 12.6, pivot (28, 40), outer disc 14.616.
    const juce::Image toggle (juce::Image::ARGB, 560, 760, true);
    juce::Image target (juce::Image::ARGB, 56, 76, true);
    {
        juce::Graphics g (target);
        drawToggleShadow (g, toggle, { 0, 0, 56, 76 });
    }
    EXPECT_EQ (target.getPixelAt (28, 40).getAlpha(), 0xc7);
    EXPECT_GT (target.getPixelAt (28 + 13, 40).getAlpha(), 0xc7);      // inside the outer ring
    EXPECT_EQ (target.getPixelAt (28 + 17, 40).getAlpha(), 0);        // beyond the disc
    EXPECT_EQ (target.getPixelAt (28, 40 - 17).getAlpha(), 0);

    // A null image or a zero-height area draws no shadow.
    juce::Image untouched (juce::Image::ARGB, 56, 76, true);
    {
        juce::Graphics g (untouched);
        drawToggleShadow (g, {}, { 0, 0, 56, 76 });
        drawToggleShadow (g, toggle, { 0, 0, 56, 0 });
    }
    EXPECT_EQ (untouched.getPixelAt (28, 40).getAlpha(), 0);
}

// Names match exactly: the four main knobs share one knob image, "hf" uses the screw base, and a
// different case, an empty name, "meterMode" or a trailing space give null.
TEST (TovelImageAssets, KnobImagesByName)
{
    const auto& assets = getImageAssets();

    for (const auto* name : { "gain", "peak", "meter", "mix" })
        EXPECT_EQ (getKnobImage (name), &assets.knob) << name;

    EXPECT_EQ (getKnobImage ("hf"), &assets.hfScrewBase);

    for (const auto* name : { "Gain", "", "power", "meterMode", "hf " })
        EXPECT_EQ (getKnobImage (name), nullptr) << name;
}

// Each shipped image must decode at its pixel size, and only the backplate and the panel texture
// have no alpha channel.
TEST (TovelImageAssets, ShippedImagesDecodeAtTheirSizes)
{
    const auto& assets = getImageAssets();

    struct Row { const char* name; const juce::Image& image; int w, h; bool alpha; };
    const Row rows[] {
        { "knob", assets.knob, 1120, 1120, true },
        { "toggleUp", assets.toggleUp, 560, 760, true },
        { "toggleDown", assets.toggleDown, 560, 760, true },
        { "hfScrewBase", assets.hfScrewBase, 176, 161, true },
        { "powerLedOn", assets.powerLedOn, 145, 147, true },
        { "powerLedOff", assets.powerLedOff, 145, 147, true },
        { "backplate", getBackplateImage(), 2172, 724, false },
        { "panel texture", getPanelTextureImage(), 1254, 1254, false },
    };

    for (const auto& row : rows)
    {
        ASSERT_TRUE (row.image.isValid()) << row.name;
        EXPECT_EQ (row.image.getWidth(), row.w) << row.name;
        EXPECT_EQ (row.image.getHeight(), row.h) << row.name;
        EXPECT_EQ (row.image.hasAlphaChannel(), row.alpha) << row.name;
    }

    // The knob disc fills its square: opaque centre, transparent corners, softened rim.
    EXPECT_EQ (assets.knob.getPixelAt (560, 560).getAlpha(), 255);
    EXPECT_EQ (assets.knob.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_LT (assets.knob.getPixelAt (560, 1).getAlpha(), 200);

    // The levers' own artwork is not shipped; both levers draw the shared toggle images.
    EXPECT_FALSE (assets.compToggleUp.isValid());
    EXPECT_FALSE (assets.compToggleDown.isValid());
    EXPECT_FALSE (assets.powerToggleUp.isValid());
    EXPECT_FALSE (assets.powerToggleDown.isValid());
}

// The decode counter must not move after the first round, however many times every getter is
// called again.
TEST (TovelImageAssets, EachPhotographIsDecodedOnce)
{
    // Whatever earlier tests decoded, one use of every holder decodes what is still
    // missing, and every later use decodes nothing.
    const auto useEveryHolder = []
    {
        getImageAssets();
        getKnobImage ("gain");
        getKnobImage ("hf");
        getBackplateImage();
        getPanelTextureImage();
    };

    useEveryHolder();
    const auto afterFirstUse = getEmbeddedImageDecodeCount();
    EXPECT_GT (afterFirstUse, 0);

    for (int i = 0; i < 5; ++i)
        useEveryHolder();

    EXPECT_EQ (getEmbeddedImageDecodeCount(), afterFirstUse);
    // Repeated calls return the same object, so the images are held in one place and not rebuilt
    // on each call.
    EXPECT_EQ (&getImageAssets(), &getImageAssets());
    EXPECT_EQ (&getBackplateImage(), &getBackplateImage());
}

// Text data, a null pointer and a zero length all give a null image instead of failing.
TEST (TovelImageAssets, UndecodableDataGivesANullImage)
{
    const char garbage[] = "not an image at all";
    EXPECT_FALSE (decodeEmbeddedImage (garbage, sizeof (garbage)).isValid());
    EXPECT_FALSE (decodeEmbeddedImage (nullptr, 100).isValid());
    EXPECT_FALSE (decodeEmbeddedImage (garbage, 0).isValid());
}
