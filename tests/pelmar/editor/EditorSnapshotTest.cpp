#include "AllocationCounter.h"
#include "WindowTestSupport.h"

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
