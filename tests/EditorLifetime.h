#pragma once

#include "ProgramMaterial.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <malloc.h>

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <thread>

namespace juce
{
// The message loop's single step (Linux and Windows), which JUCE keeps internal; the tests
// pump the loop with it since modal loops are compiled out.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Helpers for the tests that open and close an editor many times while its processor runs:
// the heap in use, the message traffic, and an audio thread.
namespace brask::editortest
{
// Bytes taken from the heap (every arena, and large blocks mapped on their own, such as
// images) and not yet returned.
inline std::int64_t heapBytesInUse()
{
   #if JUCE_WINDOWS
    // The C runtime's heap, walked block by block: the bytes of every block in use.
    std::int64_t total = 0;
    _HEAPINFO entry {};

    while (_heapwalk (&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY)
            total += static_cast<std::int64_t> (entry._size);

    return total;
   #else
    const auto info = mallinfo2();
    return static_cast<std::int64_t> (info.uordblks) + static_cast<std::int64_t> (info.hblkhd);
   #endif
}

// Empties JUCE's process-wide cache of rendered glyphs. It grows while texts are drawn at
// ever new heights, as the editors' animated readouts are, and keeps what it holds; the
// tests empty it before each heap reading so that it counts as nobody's memory.
inline void clearGlyphCache()
{
    juce::RenderingHelpers::SoftwareRendererSavedState::clearGlyphCache();
}

// Runs the message loop for a while and returns how many messages it delivered: timer
// callbacks, async updates, posted calls. A timer left running by a closed editor keeps
// adding to this count.
inline int dispatchMessagesFor (int milliseconds)
{
    int delivered = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            ++delivered;
        else
            juce::Thread::sleep (1);
    }

    return delivered;
}

// The fewest messages delivered in any of a few consecutive windows of the message loop.
// Other programs on the same display send bursts of window-system events; a timer fires
// in every window, so the quietest window shows the timers running without the bursts.
inline int quietestMessageCount (int windows = 3, int windowMs = 500)
{
    int quietest = std::numeric_limits<int>::max();

    for (int i = 0; i < windows; ++i)
        quietest = std::min (quietest, dispatchMessagesFor (windowMs));

    return quietest;
}

// Calls processBlock on its own thread, block after block, the way a host's audio thread
// does, until destroyed. The processor is prepared before the thread starts.
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& processorToRun, double sampleRate = 48000.0, int blockSize = 256)
        : processor (processorToRun),
          buffer (juce::jmax (processorToRun.getTotalNumInputChannels(), processorToRun.getTotalNumOutputChannels()),
                  blockSize),
          programme (material::programme (sampleRate, static_cast<int> (sampleRate), 0, 0.8f))
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
        processor.releaseResources();
    }

    int blocksProcessed() const noexcept { return blocks.load(); }

private:
    void run()
    {
        juce::MidiBuffer midi;
        size_t position = 0;

        while (running)
        {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
            {
                auto* samples = buffer.getWritePointer (c);

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    samples[i] = programme[(position + static_cast<size_t> (i)) % programme.size()];
            }

            position = (position + static_cast<size_t> (buffer.getNumSamples())) % programme.size();
            processor.processBlock (buffer, midi);
            ++blocks;

            // About real time for a 256-sample block, leaving the message thread its core.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    std::vector<float> programme;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};
} // namespace brask::editortest
