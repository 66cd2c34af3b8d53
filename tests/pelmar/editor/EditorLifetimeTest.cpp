#include "AllocationCounter.h"
#include "EditorLifetime.h"
#include "editor/PelmarAudioProcessorEditor.h"
#include "engine/PelmarAudioProcessor.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace brask::editortest;

namespace
{
// Opens the editor the way a host does, lets its timer tick and the window paint for a
// few frames, and closes it again.
void openRunAndClose (NewProjectAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (dynamic_cast<juce::Timer&> (*editor).isTimerRunning());

    editor->setVisible (true);
    juce::Image window (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    {
        juce::Graphics g (window);
        editor->paintEntireComponent (g, true);
    }

    dispatchMessagesFor (70); // two ticks of the 33 ms timer, reading the meters

    {
        juce::Graphics g (window);
        editor->paintEntireComponent (g, true);
    }

    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
} // namespace

TEST (EditorLifetime, FiftyEditorsOpenedAndClosedWhileAudioRunsLeaveNoMemoryAndNoTimerBehind)
{
    NewProjectAudioProcessor processor;
    AudioThread audio (processor);

    // Warm-up: the first editors fill the process-wide caches: the decoded panel picture in
    // JUCE's image cache, typefaces, and JUCE's cache of the last 128 arranged texts, which
    // the dial's readouts, drawn at animated font heights, fill within a few dozen paints.
    for (int i = 0; i < 25; ++i)
        openRunAndClose (processor);

    dispatchMessagesFor (100);
    clearGlyphCache();

    const auto quietBefore = quietestMessageCount();
    const auto blocksBefore = windowtest::liveAllocations();
    const auto heapBefore = heapBytesInUse();
    const auto topLevelBefore = juce::Desktop::getInstance().getNumComponents();

    for (int i = 0; i < 50; ++i)
        openRunAndClose (processor);

    dispatchMessagesFor (100);
    clearGlyphCache();
    const auto heapGrowth = heapBytesInUse() - heapBefore;
    const auto blockGrowth = windowtest::liveAllocations() - blocksBefore;
    const auto quietAfter = quietestMessageCount();

    std::cout << "[ info     ] heap " << heapGrowth << " bytes and " << blockGrowth << " blocks more after fifty editors; " << quietBefore << " and "
              << quietAfter << " messages in the quietest half second before and after; " << audio.blocksProcessed()
              << " audio blocks\n";

    EXPECT_GT (audio.blocksProcessed(), 50);

    // Anything an editor left behind, even one listener, would leave a block per editor. The
    // byte count also sees memory that is not made with new (image pixels, arrays), and
    // allows for the allocator's own caches of freed blocks and for texts of other lengths
    // in JUCE's text cache; one editor alone holds over a megabyte with its cached panel.
    EXPECT_LT (blockGrowth, 25) << blockGrowth << " blocks more after fifty editors";
    EXPECT_LT (heapGrowth, 256 * 1024) << heapGrowth << " bytes more after fifty editors";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), topLevelBefore);

    // With the processor's own parameter timer the only one running, a quiet half second
    // carries a message or two; an editor's 33 ms timer left behind would add about fifteen.
    EXPECT_LE (quietAfter, quietBefore + 6) << quietBefore << " messages before, " << quietAfter << " after";
}
