#include "AllocationCounter.h"
#include "WindowTestSupport.h"

#include "editor/PelmarPanelImage.h"
#include "editor/PelmarPanelPainting.h"
#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace windowtest;

namespace
{
// The pixel under a design-grid point of an editor snapshot.
juce::Colour probe (const juce::Image& snapshot, float designX, float designY)
{
    const auto s = pelmar::sizing::scaleForWidth (snapshot.getWidth());
    return snapshot.getPixelAt (juce::roundToInt (designX * s), juce::roundToInt (designY * s));
}

float brightness (juce::Colour c)
{
    return (c.getFloatRed() + c.getFloatGreen() + c.getFloatBlue()) / 3.0f;
}

juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST (EditorSnapshot, TheDefaultEditorShowsItsPanelAndFedValues)
{
    OpenEditor open;
    auto& editor = *open.editor;
    ASSERT_EQ (editor.getWidth(), NewProjectAudioProcessorEditor::computeDefaultEditorSize().width);

    // A loud input with the threshold at -60 dB: the whole level arc is above threshold.
    open.processor->inputLevelDb = -6.0f;
    tick (editor);

    const auto image = snapshotOf (editor);
    ASSERT_EQ (image.getWidth(), editor.getWidth());

    // The panel picture lies under the widgets: the source buttons' well is darker than
    // the deck around it.
    EXPECT_LT (brightness (probe (image, 160, 1281)) + 0.02f, brightness (probe (image, 250, 1200)));

    // The selected release button's lamp is lit, the others' are not.
    auto lampOf = [&] (const char* text)
    {
        auto& b = findToggle (editor, text);
        return image.getPixelAt (b.getX() + b.getWidth() / 2, b.getY() + 5);
    };
    EXPECT_GT (lampOf ("FAST").getFloatGreen(), 0.5f);
    EXPECT_LT (lampOf ("MED").getFloatGreen(), 0.3f);

    // The level arc above the threshold is blue at the top of the dial (270 degrees).
    const auto dialBounds = pelmar::sizing::scaleDesignRect (74, 286, 876, 876, pelmar::sizing::scaleForWidth (editor.getWidth()));
    const auto s = juce::jlimit (0.72f, 1.24f, (float) dialBounds.getWidth() / 340.0f);
    const auto r = ((float) dialBounds.getWidth() - 20.0f * s) * 0.98f * 0.442f;
    const auto top = image.getPixelAt (dialBounds.getCentreX(),
                                       juce::roundToInt ((float) dialBounds.getY() + 10.0f * s
                                                         + ((float) dialBounds.getHeight() - 20.0f * s) / 2.0f - 2.0f * s - r));
    EXPECT_GT (top.getFloatBlue(), top.getFloatRed() + 0.2f) << top.toDisplayString (true);
}

TEST (EditorSnapshot, WithoutThePictureThePanelIsADarkVerticalGradient)
{
    juce::Image image (juce::Image::RGB, 500, 750, true);
    {
        juce::Graphics g (image);
        pelmar::paintPanel (g, 500, 750, juce::Image());
    }

    // Well away from the painted texts.
    const auto top = image.getPixelAt (5, 3);
    const auto bottom = image.getPixelAt (5, 746);
    EXPECT_NEAR (top.getRed(), 0x12, 2);
    EXPECT_NEAR (top.getBlue(), 0x1b, 2);
    EXPECT_NEAR (bottom.getRed(), 0x08, 2);
    EXPECT_NEAR (bottom.getBlue(), 0x0c, 2);

    // With the picture, the same spot shows the picture instead.
    juce::Image withPicture (juce::Image::RGB, 500, 750, true);
    {
        juce::Graphics g (withPicture);
        juce::Image plain (juce::Image::RGB, 1024, 1536, false);
        plain.clear (plain.getBounds(), juce::Colour (0xff808080));
        pelmar::paintPanel (g, 500, 750, plain);
    }

    // 0x80 darkened by black at alpha 26.
    EXPECT_NEAR (withPicture.getPixelAt (5, 746).getRed(), 0x80 * (255 - 26) / 255, 2);
}

namespace
{
// The pixels of `area` in which two images differ.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}
} // namespace

TEST (EditorSnapshot, TheCachedPanelPaintsExactlyWhatPaintingItDirectlyPaints)
{
    const auto picture = pelmar::loadPanelImage();
    ASSERT_TRUE (picture.isValid());

    // Window widths with their display scales: the cache is kept at the physical resolution.
    const std::pair<int, float> cases[] = { { 360, 1.0f }, { 500, 1.0f }, { 503, 1.0f }, { 760, 1.0f }, { 500, 2.0f } };

    for (const auto& widthAndScale : cases)
    {
        const int width = widthAndScale.first;
        const float scale = widthAndScale.second;
        SCOPED_TRACE (juce::String (width) + " pixels wide at scale " + juce::String (scale));
        const auto height = pelmar::sizing::heightForWidth (width);
        auto newWindow = [&] { return juce::Image (juce::Image::RGB, juce::roundToInt ((float) width * scale),
                                                   juce::roundToInt ((float) height * scale), true); };

        auto direct = newWindow();
        {
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale (scale));
            pelmar::paintPanel (g, width, height, picture);
        }

        pelmar::PanelPaintCache cache;

        // The first paint renders the cache, the later ones only copy from it: a full paint,
        // and the repaint of a dial-sized area as a window's update would ask for.
        for (const auto clip : { juce::Rectangle<int> (width, height), juce::Rectangle<int> (width, height),
                                 juce::Rectangle<int> (36, 140, width / 2, width / 2 + 3) })
        {
            auto cached = newWindow();
            {
                juce::Graphics g (cached);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (clip);
                cache.paint (g, width, height, picture);
            }

            EXPECT_EQ (differingPixels (direct, cached, (clip.toFloat() * scale).getSmallestIntegerContainer()), 0);
        }
    }
}

TEST (EditorSnapshot, OpeningAndClosingTwentyTimesLeaksNothing)
{
    NewProjectAudioProcessor processor;

    auto openPaintAndClose = [&processor]
    {
        OpenEditor open (processor);
        EXPECT_TRUE (open.editor->isTimerRunning());
        tick (*open.editor);
        snapshotOf (*open.editor);
        pumpMessages (40);
    };

    // Warm-up: the first editor fills JUCE's one-off caches (image cache, typefaces).
    openPaintAndClose();
    openPaintAndClose();
    pumpMessages (50);
    const auto before = liveAllocations();

    for (int i = 0; i < 20; ++i)
        openPaintAndClose();

    pumpMessages (50);
    const auto growth = liveAllocations() - before;
    std::cout << "[ info     ] " << growth << " more live blocks after twenty editors\n";

    // Anything an editor left behind (a component, a listener, a timer callback) would
    // leave at least one block per editor.
    EXPECT_LT (growth, 20) << growth << " blocks more after twenty editors";
}
