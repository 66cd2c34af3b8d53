// The panel the editor paints behind its widgets: backplate, value boxes, version text.

#include "editor/TovelImageAssets.h"
#include "editor/TovelLayout.h"
#include "editor/TovelPanelPainting.h"
#include "engine/TovelParameters.h"

#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

using windowtest::OpenEditor;
using Probe = TovelEditorProbe;
namespace ids = tovel::ParamIDs;

namespace
{
juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// Mean colour of a square patch, per channel 0..255.
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> patch)
{
    double r = 0, g = 0, b = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = patch.getY(); y < patch.getBottom(); ++y)
        for (int x = patch.getX(); x < patch.getRight(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }

    const auto n = (double) patch.getWidth() * patch.getHeight();
    return juce::Colour ((juce::uint8) juce::roundToInt (r / n), (juce::uint8) juce::roundToInt (g / n),
                         (juce::uint8) juce::roundToInt (b / n));
}

int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}
} // namespace

TEST (TovelPanelPainting, KnobPositionsMapToTheirDisplayedNumbers)
{
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 }, { 1.0f / 102.0f, 0 }, { 2.0f / 102.0f, 1 }, { 37.0f / 102.0f, 36 },
        { 51.0f / 102.0f, 50 }, { 101.0f / 102.0f, 100 }, { 1.0f, 100 },
        { -0.5f, 0 }, { 1.5f, 100 },
    };

    for (const auto& [p, shown] : cases)
        EXPECT_EQ (proportionToKnobValue (p), shown) << p;
}

TEST (TovelPanelPainting, ValueBoxesShowTheKnobs)
{
    OpenEditor editor;
    windowtest::setPlain (editor.processor, ids::gain, 37.0f);
    windowtest::setPlain (editor.processor, ids::mix, 42.0f);
    windowtest::setPlain (editor.processor, ids::emphasis, 60.0f);
    windowtest::setPlain (editor.processor, ids::peakReduct, 67.0f);

    auto texts = editor->getValueBoxTexts();
    EXPECT_EQ (texts.gain, "36 dB");
    EXPECT_EQ (texts.mix, "42%");
    EXPECT_EQ (texts.hf, "60");
    EXPECT_EQ (texts.peak, "66");

    // Both ends of the stepped scales show their neighbour's number.
    windowtest::setPlain (editor.processor, ids::gain, 0.0f);
    windowtest::setPlain (editor.processor, ids::peakReduct, 102.0f);
    texts = editor->getValueBoxTexts();
    EXPECT_EQ (texts.gain, "0 dB");
    EXPECT_EQ (texts.peak, "100");

    EXPECT_EQ (juce::String (TovelAudioProcessorEditor::versionText), "1.8.03");
}

TEST (TovelPanelPainting, ValueBoxIsARoundedDarkBox)
{
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        drawValueBox (g, {}, { 0.0f, 0.0f, 60.0f, 20.0f });
    }

    // 0xe02c2e2b over white.
    const auto expected = juce::Colours::white.overlaidWith (juce::Colour (0xe02c2e2b));
    EXPECT_LE (largestChannelDifference (image.getPixelAt (30, 10), expected), 1);
    // The corner is rounded off (radius 0.18 x 20): only the outline's edge touches it.
    EXPECT_GT (image.getPixelAt (0, 0).getRed(), 230);
}

TEST (TovelPanelPainting, SnapshotShowsTheBackplateAndTheValueBoxes)
{
    ASSERT_TRUE (getBackplateImage().isValid());

    OpenEditor editor;
    editor->setSize (1368, 456);
    const auto shot = snapshotOf (*editor);
    ASSERT_EQ (shot.getWidth(), 1368);
    ASSERT_EQ (shot.getHeight(), 456);

    // The backplate fills the canvas: patches of bare panel, away from every widget and
    // box, match the photograph at the same place.
    const auto canvas = getCanvasBounds (editor->getLocalBounds().toFloat());
    const auto& background = getBackgroundLayer();
    const auto plate = toCanvasBounds (background.bounds, canvas);
    const auto& photo = getBackplateImage();

    const juce::Point<int> bare[] = { { 20, 20 }, { 1300, 40 }, { 700, 30 }, { 40, 420 }, { 1200, 430 } };

    for (const auto& at : bare)
    {
        const juce::Rectangle<int> patch (at.x, at.y, 12, 12);

        // The idle hidden overlay covers the whole editor but draws nothing.
        for (auto* child : editor->getChildren())
            if (dynamic_cast<TovelEasterEggOverlay*> (child) == nullptr)
                ASSERT_FALSE (child->isVisible() && child->getBoundsInParent().intersects (patch)) << at.toString();

        const auto inPhoto = juce::Rectangle<int> (
            (patch.getX() - plate.getX()) * photo.getWidth() / plate.getWidth(),
            (patch.getY() - plate.getY()) * photo.getHeight() / plate.getHeight(),
            patch.getWidth() * photo.getWidth() / plate.getWidth(),
            patch.getHeight() * photo.getHeight() / plate.getHeight());

        EXPECT_LE (largestChannelDifference (meanColour (shot, patch), meanColour (photo, inPhoto)), 12)
            << at.toString() << ": " << meanColour (shot, patch).toDisplayString (false) << " against "
            << meanColour (photo, inPhoto).toDisplayString (false);
    }

    // Each value box is a dark patch on the panel, left of its centred text.
    for (const auto* id : { "hfReadout", "gainReadout", "mixReadout", "peakReadout" })
    {
        const auto box = getCodeLayerArea (canvas, id);
        const auto inside = shot.getPixelAt (juce::roundToInt (box.getX() + 0.12f * box.getWidth()),
                                             juce::roundToInt (box.getCentreY()));
        EXPECT_LT (largestChannelDifference (inside, juce::Colour (0xff2c2e2b)), 40) << id << " " << inside.toDisplayString (false);
    }
}

TEST (TovelPanelPainting, BesideTheCanvasTheWindowIsBlack)
{
    OpenEditor editor;
    editor->setSize (1500, 400);
    const auto shot = snapshotOf (*editor);

    for (const auto& at : { juce::Point<int> (0, 0), juce::Point<int> (140, 200), juce::Point<int> (1360, 390) })
        EXPECT_EQ (shot.getPixelAt (at.x, at.y), juce::Colours::black) << at.toString();

    // Within the canvas the backplate shows.
    EXPECT_NE (shot.getPixelAt (170, 20), juce::Colours::black);
}
