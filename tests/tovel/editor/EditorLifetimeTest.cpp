// Opening and closing the editor: nothing leaks, no timer outlives it, and audio may be
// processed on another thread meanwhile.
//
// This binary counts live heap blocks by replacing the global allocation functions.

#include "engine/TovelParameters.h"

#include "EditorWindowSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace juce
{
// The Linux message loop's single step, which JUCE keeps internal.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
std::atomic<long long> liveBlocks { 0 };

void* allocate (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
    {
        liveBlocks.fetch_add (1, std::memory_order_relaxed);
        return p;
    }

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr)
    {
        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
        std::free (p);
    }
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace
{
// Runs the message loop, timers included, for a while.
void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Every component of a tree that runs a timer of its own.
void collectTimers (juce::Component& root, juce::Array<juce::Component::SafePointer<juce::Component>>& found)
{
    if (dynamic_cast<juce::Timer*> (&root) != nullptr)
        found.add (&root);

    for (auto* child : root.getChildren())
        collectTimers (*child, found);
}

// One open-use-close cycle as a host runs it: open, let the timers tick, paint, click
// the hidden hotspot, close, and let any leftover messages run.
void openUseAndClose (TovelAudioProcessor& processor, int& timersSeen, int& timersLeft)
{
    juce::Array<juce::Component::SafePointer<juce::Component>> timers;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& window = dynamic_cast<TovelAudioProcessorEditor&> (*editor);

        collectTimers (window, timers);
        for (auto& t : timers)
            timersSeen += dynamic_cast<juce::Timer*> (t.getComponent())->isTimerRunning() ? 1 : 0;

        pumpFor (40);
        [[maybe_unused]] const auto shot = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto at = window.getEasterEggHotspot().getCentre();
        for (int i = 0; i < 3; ++i)
            window.mouseDown (makeMouseEvent (window, at, at));
    }

    for (auto& t : timers)
        timersLeft += t != nullptr ? 1 : 0;

    pumpFor (20);
}
} // namespace

TEST (TovelEditorLifetime, TwentyOpenAndCloseCyclesLeakNothingAndLeaveNoTimer)
{
    TovelAudioProcessor processor;
    int timersSeen = 0, timersLeft = 0;

    // The first cycles build the process-wide tables and images and warm JUCE's caches.
    for (int i = 0; i < 3; ++i)
        openUseAndClose (processor, timersSeen, timersLeft);

    const auto before = liveBlocks.load();
    timersSeen = 0;

    for (int i = 0; i < 20; ++i)
        openUseAndClose (processor, timersSeen, timersLeft);

    const auto after = liveBlocks.load();

    // The meter and the lamp tick while the editor is open, and go with it.
    EXPECT_EQ (timersSeen, 2 * 20);
    EXPECT_EQ (timersLeft, 0);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    EXPECT_EQ (after - before, 0) << "heap blocks still live after 20 cycles";
}

TEST (TovelEditorLifetime, OpensAndClosesWhileAudioRuns)
{
    TovelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);

        while (running.load())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

            processor.processBlock (buffer, midi);
        }
    });

    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& window = dynamic_cast<TovelAudioProcessorEditor&> (*editor);
        TovelEditorProbe::gainKnob (window).setValue (10.0 + i, juce::sendNotificationSync);
        TovelEditorProbe::powerButton (window).setToggleState (i % 2 == 0, juce::sendNotificationSync);
        pumpFor (20);
        [[maybe_unused]] const auto shot = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    }

    running = false;
    audio.join();

    EXPECT_EQ (windowtest::plain (processor, tovel::ParamIDs::gain), 29.0f);
    EXPECT_TRUE (std::isfinite (processor.gainReductionDb.load()));
    EXPECT_TRUE (std::isfinite (processor.outputLevelDb.load()));
}
