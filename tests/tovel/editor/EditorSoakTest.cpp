// Fifty editors opened and closed while audio is processed on another thread: memory
// returns to where it started and no timer is left running. This program runs without
// a display, so that only timers add to the message traffic it counts.

#include "AllocationCounter.h"
#include "EditorLifetime.h"
#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace brask::editortest;

namespace
{
// Every component of a tree that runs a timer of its own.
void collectTimers (juce::Component& root, juce::Array<juce::Component::SafePointer<juce::Component>>& found)
{
    if (dynamic_cast<juce::Timer*> (&root) != nullptr)
        found.add (&root);

    for (auto* child : root.getChildren())
        collectTimers (*child, found);
}

struct TimerCounts
{
    int runningWhileOpen = 0;
    int aliveAfterClose = 0;
};

// One cycle as a host runs it: open, let the meter and the lamp tick, paint, start the
// hidden animation (whose overlay timer then runs), close, and let leftover messages run.
void openUseAndClose (TovelAudioProcessor& processor, TimerCounts& timers)
{
    juce::Array<juce::Component::SafePointer<juce::Component>> timerComponents;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto& window = dynamic_cast<TovelAudioProcessorEditor&> (*editor);
        window.setVisible (true);

        collectTimers (window, timerComponents);
        for (auto& t : timerComponents)
            timers.runningWhileOpen += dynamic_cast<juce::Timer*> (t.getComponent())->isTimerRunning() ? 1 : 0;

        dispatchMessagesFor (50);
        juce::Image backing (juce::Image::RGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (backing);
            window.paintEntireComponent (g, true);
        }

        const auto at = window.getEasterEggHotspot().getCentre();
        for (int i = 0; i < 3; ++i)
            window.mouseDown (makeMouseEvent (window, at, at));

        dispatchMessagesFor (20);
    }

    for (auto& t : timerComponents)
        timers.aliveAfterClose += t != nullptr ? 1 : 0;

    dispatchMessagesFor (20);
}
} // namespace

TEST (TovelEditorSoak, FiftyEditorsOpenedAndClosedWhileAudioRunsLeaveNoMemoryAndNoTimerBehind)
{
    TovelAudioProcessor processor;
    AudioThread audio (processor);
    TimerCounts timers;

    // Warm-up: the first editors decode the images and fill JUCE's process-wide caches.
    for (int i = 0; i < 25; ++i)
        openUseAndClose (processor, timers);

    dispatchMessagesFor (100);
    clearGlyphCache();

    const auto quietBefore = quietestMessageCount();
    const auto blocksBefore = windowtest::liveAllocations();
    const auto heapBefore = heapBytesInUse();
    const auto topLevelBefore = juce::Desktop::getInstance().getNumComponents();
    timers = {};

    for (int i = 0; i < 50; ++i)
        openUseAndClose (processor, timers);

    dispatchMessagesFor (100);
    clearGlyphCache();
    const auto heapGrowth = heapBytesInUse() - heapBefore;
    const auto blockGrowth = windowtest::liveAllocations() - blocksBefore;
    const auto quietAfter = quietestMessageCount();

    std::cout << "[ info     ] heap " << heapGrowth << " bytes and " << blockGrowth << " blocks more after fifty editors; "
              << quietBefore << " and " << quietAfter << " messages in the quietest half second before and after; "
              << audio.blocksProcessed() << " audio blocks\n";

    EXPECT_GT (audio.blocksProcessed(), 50);

    // The meter's and the lamp's timers run while an editor is open, and go with it.
    EXPECT_EQ (timers.runningWhileOpen, 2 * 50);
    EXPECT_EQ (timers.aliveAfterClose, 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), topLevelBefore);

    // An editor left behind, or anything of it, would leave blocks per editor; the byte
    // count also sees memory not made with new (image pixels) and allows for the
    // allocator's own caches of freed blocks. One editor holds close to 2 MB with its
    // rendered backplate.
    EXPECT_LT (blockGrowth, 25) << blockGrowth << " blocks more after fifty editors";
    EXPECT_LT (heapGrowth, 256 * 1024) << heapGrowth << " bytes more after fifty editors";

    // With the processor's own parameter timer the only one running, a quiet half second
    // carries a message or two; a meter's, lamp's or overlay's 16 ms timer left behind
    // would add about thirty.
    EXPECT_LE (quietAfter, quietBefore + 6) << quietBefore << " messages before, " << quietAfter << " after";
}
