/*
 * Checks the editor's sizing rules twice: first through the pure functions in pelmar::sizing, then
 * through real editors opened with OpenEditor. The pure cases pin the default size from the
 * display scale, the height from the width, the opening size from a stored pair, and the
 * design-grid scaling. The window cases follow a size from a resize or a restored state block into
 * the processor and out to the next editor it opens. The expectations rest on a 1024 x 1536 design
 * grid, a 2:3 window shape and widths from 360 to 760.
 */
#include "WindowTestSupport.h"

#include "editor/PelmarEditorSizing.h"

#include <gtest/gtest.h>

#include <limits>

namespace sizing = pelmar::sizing;

TEST (EditorSizing, DefaultSizeFollowsTheDisplayScaleWithinItsClamp)
{
    // The expected sizes fit a factor of one over the square root of the scale, clamped to
    // 0.88..1.22, applied to 500 x 750. At 1.25 the factor is 0.894, giving 447 wide and 447 × 1.5
    // = 670.5 high. A scale of zero, one below zero or NaN gives the base size.
    struct Case { double scale; int width, height; };
    const Case cases[] = {
        { 1.0, 500, 750 },
        { 1.25, 447, 670 },  // 670.5 rounds to the even neighbour
        { 1.5, 440, 660 },   // factor below 0.88
        { 2.0, 440, 660 },
        { 0.5, 610, 915 },   // factor 1.414, clamped to 1.22
        { 0.0, 500, 750 },   // no primary display
        { -2.0, 500, 750 },
        { std::numeric_limits<double>::quiet_NaN(), 500, 750 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (sizing::defaultSizeForDisplayScale (c.scale), (sizing::Size { c.width, c.height })) << "scale " << c.scale;
}

TEST (EditorSizing, HeightFollowsTheWidthWithHalvesGoingToEven)
{
    // Height is width × 1.5 rounded half to even: 503 gives 754.5 → 754 and 501 gives 751.5 → 752.
    EXPECT_EQ (sizing::heightForWidth (503), 754);
    EXPECT_EQ (sizing::heightForWidth (501), 752);
    EXPECT_EQ (sizing::heightForWidth (360), 540);
    EXPECT_EQ (sizing::heightForWidth (760), 1140);
}

TEST (EditorSizing, OpeningSizeTakesAPositiveStoredSizeClampedToTheLimits)
{
    const sizing::Size defaultSize { 500, 750 };

    // Both stored sides must be positive, or the default is used. The width is then clamped to
    // 360..760 and the height is recomputed from it, so 800 becomes 760 x 1140 and 300 becomes 360
    // x 540.
    struct Case { int storedWidth, storedHeight; sizing::Size expected; };
    const Case cases[] = {
        { 720, 1080, { 720, 1080 } },
        { 800, 1200, { 760, 1140 } },
        { 300, 450, { 360, 540 } },
        { 600, 0, defaultSize },      // a zero height invalidates the pair
        { 0, 900, defaultSize },
        { -600, -900, defaultSize },
        { 640, 1, { 640, 960 } },      // the stored height only validates; the width decides
    };

    for (const auto& c : cases)
        EXPECT_EQ (sizing::chooseOpeningSize (defaultSize, c.storedWidth, c.storedHeight), c.expected)
            << c.storedWidth << " x " << c.storedHeight;

    // A default outside the limits is clamped as well.
    EXPECT_EQ (sizing::chooseOpeningSize ({ 900, 1350 }, 0, 0), (sizing::Size { 760, 1140 }));
}

TEST (EditorSizing, DesignRectanglesScaleWithTheWidth)
{
    const auto s = sizing::scaleForWidth (500);
    EXPECT_FLOAT_EQ (s, 0.48828125f);
    // x, y, width and height are each scaled and rounded on their own: 88 × s = 42.97 → 43, 97 × s
    // = 47.36 → 47, 122 × s = 59.57 → 60, 46 × s = 22.46 → 22.
    EXPECT_EQ (sizing::scaleDesignRect (88, 97, 122, 46, s), juce::Rectangle<int> (43, 47, 60, 22));
    EXPECT_EQ (sizing::scaleDesignRect (430, 150, 520, 440, s), juce::Rectangle<int> (210, 73, 254, 215));
    // At 760 wide the scale is 760 / 1024 = 0.7421875, so a 440-unit height becomes 326.56 → 327.
    EXPECT_EQ (sizing::scaleDesignRect (430, 150, 520, 440, sizing::scaleForWidth (760)).getHeight(), 327);
}

//==============================================================================
namespace
{
using windowtest::OpenEditor;

sizing::Size sizeOf (const juce::Component& c)
{
    return { c.getWidth(), c.getHeight() };
}

sizing::Size storedSize (NewProjectAudioProcessor& processor)
{
    // A side the processor holds no value for reads as 0, so an empty store compares unequal to
    // every valid size.
    const auto size = processor.getEditorSize();
    return { size.width.value_or (0), size.height.value_or (0) };
}

// Restores a state block whose root carries these editor-size attributes (void: none).
void restoreEditorSize (NewProjectAudioProcessor& processor, const juce::var& width, const juce::var& height)
{
    juce::XmlElement root ("PELMAR_PARAMETERS");

    if (! width.isVoid())
        root.setAttribute ("editorWidth", width.toString());

    if (! height.isVoid())
        root.setAttribute ("editorHeight", height.toString());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock saveState (NewProjectAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

TEST (EditorWindowSize, OpensAtTheDefaultSizeAndStoresIt)
{
    OpenEditor open;
    const auto expected = NewProjectAudioProcessorEditor::computeDefaultEditorSize();

    EXPECT_EQ (sizeOf (*open.editor), expected);
    EXPECT_EQ (storedSize (*open.processor), expected);
}

TEST (EditorWindowSize, AResizeIsStoredAndTheNextEditorOpensAtIt)
{
    OpenEditor open;
    open.editor->setSize (720, 1080);
    EXPECT_EQ (storedSize (*open.processor), (sizing::Size { 720, 1080 }));

    open.reopen();
    EXPECT_EQ (sizeOf (*open.editor), (sizing::Size { 720, 1080 }));
}

TEST (EditorWindowSize, HostResizesKeepTheShapeAndTheLimits)
{
    OpenEditor open;

    // The request goes through the editor's constrainer, so oversized and undersized requests land
    // on the 760 and 360 width limits with the 2:3 shape kept.
    open.editor->setBoundsConstrained ({ 0, 0, 2000, 3000 });
    EXPECT_EQ (sizeOf (*open.editor), (sizing::Size { 760, 1140 }));

    open.editor->setBoundsConstrained ({ 0, 0, 100, 150 });
    EXPECT_EQ (sizeOf (*open.editor), (sizing::Size { 360, 540 }));

    open.editor->setBoundsConstrained ({ 0, 0, 600, 600 });
    const auto size = sizeOf (*open.editor);
    EXPECT_NEAR ((double) size.width / size.height, 1024.0 / 1536.0, 0.01);
}

TEST (EditorWindowSize, RestoredSizesThatAreNotPositiveGiveTheDefault)
{
    const auto expected = NewProjectAudioProcessorEditor::computeDefaultEditorSize();
    // The pairs cover a zero side, both sides negative, text that is not a number, and a missing
    // width with a zero height. Each pair gets a fresh processor so no earlier restore carries
    // over.
    const juce::var storedValues[][2] = { { 600, 0 }, { 0, 900 }, { -600, -900 }, { "wide", "tall" }, { {}, 0 } };

    for (const auto& stored : storedValues)
    {
        NewProjectAudioProcessor processor;
        restoreEditorSize (processor, stored[0], stored[1]);

        OpenEditor open (processor);
        EXPECT_EQ (sizeOf (*open.editor), expected) << stored[0].toString() << " x " << stored[1].toString();
    }
}

TEST (EditorWindowSize, ARestoredWidthWithoutAHeightStillGivesTheWidth)
{
    // The missing side counts as the default's, which is positive.
    NewProjectAudioProcessor processor;
    // A void height writes no editorHeight attribute at all, unlike the zero height of the
    // previous test.
    restoreEditorSize (processor, 600, {});

    OpenEditor open (processor);
    EXPECT_EQ (sizeOf (*open.editor), (sizing::Size { 600, 900 }));
}

TEST (EditorWindowSize, TheSizeTravelsWithTheSavedState)
{
    NewProjectAudioProcessor original;
    {
        OpenEditor open (original);
        open.editor->setSize (640, 960);
    }

    NewProjectAudioProcessor restored;
    const auto block = saveState (original);
    restored.setStateInformation (block.getData(), (int) block.getSize());

    OpenEditor reopened (restored);
    EXPECT_EQ (sizeOf (*reopened.editor), (sizing::Size { 640, 960 }));
}

TEST (EditorWindowSize, ARestoredStateWithoutASizeOpensAtTheDefault)
{
    NewProjectAudioProcessor neverOpened;
    const auto blockWithoutSize = saveState (neverOpened);

    NewProjectAudioProcessor processor;
    {
        OpenEditor open (processor);
        open.editor->setSize (720, 1080);
    }

    // Restoring a state that has no size must clear the 720 x 1080 stored earlier rather than keep
    // it.
    processor.setStateInformation (blockWithoutSize.getData(), (int) blockWithoutSize.getSize());

    OpenEditor reopened (processor);
    EXPECT_EQ (sizeOf (*reopened.editor), NewProjectAudioProcessorEditor::computeDefaultEditorSize());
}
