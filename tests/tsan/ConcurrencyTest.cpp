// Runs a plug-in the way a host does, with its three threads busy at once for a while:
// - an audio thread processing blocks of changing sizes, loud and quiet, with the stereo
//   sidechain enabled, and switching the host's bypass (processBlockBypassed) on and off;
// - a host thread moving every parameter as automation does (setValueNotifyingHost) and
//   saving and restoring the state, its own saved blocks and blocks with and without an
//   editor size;
// - the message thread, running JUCE's own dispatch loop on the (virtual) X display, with
//   the editor open in a window of its own, resized again and again, closed and reopened.
// Built with ThreadSanitizer (the tsan stage of test.sh), where any data race, use of freed
// memory or crash ends the program with a report. The program itself checks that each
// thread got its work done and that the output stayed finite.
//
// Usage: <plugin>_concurrency_test [seconds]   (20 by default)

#include "WindowManagerAtoms.h"
#include "support/HostileAudio.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// Created when the program starts, before JUCE looks the atoms up.
[[maybe_unused]] const bool windowManagerAtomsCreated = brask::window::createWindowManagerAtoms();

using brask::testing::Signal;

constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 512;
constexpr int blockSizes[] = { 512, 64, 1, 256, 480, 32, 7, 128 };

// The processor's state block with the editor-size attributes of its root set, or removed.
juce::MemoryBlock withEditorSize (const juce::MemoryBlock& block, std::optional<juce::Point<int>> size)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    juce::MemoryBlock result;

    if (xml == nullptr)
        return result;

    xml->removeAttribute ("editorWidth");
    xml->removeAttribute ("editorHeight");

    if (size.has_value())
    {
        xml->setAttribute ("editorWidth", size->x);
        xml->setAttribute ("editorHeight", size->y);
    }

    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// Calls processBlock or, while the host's bypass is on, processBlockBypassed, block after
// block, about as often as a host's audio callback would.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioProcessor& processorToRun)
        : processor (processorToRun),
          buffer (juce::jmax (processorToRun.getTotalNumInputChannels(), processorToRun.getTotalNumOutputChannels()),
                  maximumBlockSize)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int blocks = 0, bypassedBlocks = 0;
    brask::testing::OutputScan scan;

private:
    void run()
    {
        const auto mainChannels = processor.getMainBusNumOutputChannels();
        const auto sidechainChannels = processor.getTotalNumInputChannels() - processor.getMainBusNumInputChannels();
        brask::testing::SignalSource main (1), sidechain (2);
        juce::MidiBuffer midi;

        for (int block = 0; running; ++block)
        {
            const auto n = blockSizes[block % std::size (blockSizes)];
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);

            // Loud and quiet stretches of a tone and of noise on the main input (quiet is
            // 60 dB down), bursts and a hot square on the sidechain, so that the dynamics
            // move both ways.
            const auto stretch = (block / 40) % 4;
            main.fill (view, 0, mainChannels, n, stretch < 2 ? Signal::sine : Signal::noise, sampleRate);

            if (stretch % 2 == 1)
                for (int ch = 0; ch < mainChannels; ++ch)
                    view.applyGain (ch, 0, n, 0.001f);

            sidechain.fill (view, mainChannels, sidechainChannels, n, (block / 25) % 2 == 0 ? Signal::impulses : Signal::square,
                            sampleRate);

            // The host's bypass goes on for a while now and then.
            if ((block / 60) % 3 == 2)
            {
                processor.processBlockBypassed (view, midi);
                ++bypassedBlocks;
            }
            else
            {
                processor.processBlock (view, midi);
            }

            scan.scan (view, mainChannels, n, "block " + std::to_string (block));
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> buffer;
    std::atomic<bool> running { true };
    std::thread thread;
};

// Moves every parameter and saves and restores the state, as a host's own thread does
// while it automates and saves the project.
class HostThread
{
public:
    HostThread (juce::AudioProcessor& processorToDrive, std::vector<juce::MemoryBlock> blocksToRestore)
        : processor (processorToDrive), blocksToRestore (std::move (blocksToRestore))
    {
        thread = std::thread ([this] { run(); });
    }

    ~HostThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    int automationPasses = 0, saves = 0, restores = 0;

private:
    void run()
    {
        juce::Random random (3);

        for (int round = 0; running; ++round)
        {
            brask::testing::randomise (processor, random);
            ++automationPasses;

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            ++saves;

            // Its own block back, or one of the prepared blocks (with and without a size).
            const auto& block = round % 2 == 0 ? saved : blocksToRestore[(size_t) (round / 2) % blocksToRestore.size()];
            processor.setStateInformation (block.getData(), (int) block.getSize());
            ++restores;

            // Leaves the message thread, which paints slowly under the sanitizer, its share
            // of a two-core machine.
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    }

    juce::AudioProcessor& processor;
    const std::vector<juce::MemoryBlock> blocksToRestore;
    std::atomic<bool> running { true };
    std::thread thread;
};

// On the message thread: at every tick closes the editor and opens it again in a window of
// its own, then resizes it over and over, as a host or a user dragging its frame does; the
// window stays up until the next tick, so it paints and its timers run in between. Stops
// the dispatch loop once the time is up and the editor has been opened often enough (a
// tick waits for painting, which is slow under the sanitizer), or at the latest after
// `limitSeconds`.
class EditorDriver : private juce::Timer
{
public:
    EditorDriver (juce::AudioProcessor& processorToShow, double seconds, int openingsWanted, double limitSeconds)
        : processor (processorToShow),
          end (juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0),
          limit (juce::Time::getMillisecondCounterHiRes() + limitSeconds * 1000.0),
          wanted (openingsWanted)
    {
        startTimer (15);
    }

    ~EditorDriver() override { stopTimer(); }

    int openings = 0, resizes = 0;

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if ((now >= end && openings >= wanted) || now >= limit)
        {
            stopTimer();
            editor.reset();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }

        editor.reset();
        editor.reset (processor.createEditorIfNeeded());

        if (editor == nullptr)
            return;

        editor->addToDesktop (juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        ++openings;

        // Any size, even one the editor's limits refuse (a host's resize arrives as it is,
        // a dragged frame goes through the editor's constrainer). Kept to small windows,
        // whose painting costs least.
        for (int i = 0; i < 10; ++i)
        {
            const auto width = random.nextInt ({ 200, 800 });
            const auto height = random.nextInt ({ 150, 800 });

            if (random.nextBool())
                editor->setSize (width, height);
            else
                editor->setBoundsConstrained (editor->getBounds().withSize (width, height));

            ++resizes;
        }
    }

    juce::AudioProcessor& processor;
    const double end, limit;
    const int wanted;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Random random { 4 };
};

bool check (bool condition, const char* what, int value)
{
    std::printf ("%-40s %d%s\n", what, value, condition ? "" : "   <- too few");
    return condition;
}
} // namespace

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 20.0;

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());

    // Stereo in and out with the stereo sidechain enabled.
    if (! processor->setBusesLayout (brask::testing::Layout { 2, 2 }.toBuses()))
    {
        std::fprintf (stderr, "the processor refuses a stereo layout with a stereo sidechain\n");
        return 1;
    }

    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);

    // Blocks for the host to restore, in turn without and with an editor size.
    juce::MemoryBlock fresh;
    processor->getStateInformation (fresh);
    const std::vector<juce::MemoryBlock> blocks { withEditorSize (fresh, std::nullopt),
                                                  withEditorSize (fresh, juce::Point<int> { 640, 960 }),
                                                  withEditorSize (fresh, std::nullopt),
                                                  withEditorSize (fresh, juce::Point<int> { 1500, 500 }) };

    constexpr int openingsWanted = 8;
    EditorDriver editorDriver (*processor, seconds, openingsWanted, juce::jmax (120.0, 6.0 * seconds));
    AudioThread audio (*processor);
    HostThread host (*processor, blocks);

    juce::MessageManager::getInstance()->runDispatchLoop();

    host.stop();
    audio.stop();
    processor->releaseResources();

    // Enough of each kind of work to have met the others many times over, even on a loaded
    // machine under the sanitizer: the counts are far below what each thread does.
    bool passed = true;
    passed &= check (audio.blocks >= 500, "audio blocks", audio.blocks);
    passed &= check (audio.bypassedBlocks >= 100, "of which under the host's bypass", audio.bypassedBlocks);
    passed &= check (host.automationPasses >= 100, "automation passes over every parameter", host.automationPasses);
    passed &= check (host.restores >= 100, "states saved and restored", host.restores);
    passed &= check (editorDriver.openings >= openingsWanted, "editors opened", editorDriver.openings);
    passed &= check (editorDriver.resizes >= 10 * openingsWanted, "editor resizes", editorDriver.resizes);

    if (audio.scan.bad > 0)
    {
        std::printf ("output samples not finite or subnormal: %d, first at %s\n", audio.scan.bad,
                     audio.scan.firstBad.c_str());
        passed = false;
    }

    return passed ? 0 : 1;
}
