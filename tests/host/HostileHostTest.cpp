// A hostile host, through the VST3 boundary: rates nobody uses, re-preparation without a
// release, blocks longer than announced or empty, layouts changed between blocks, state
// restored and the editor opened and closed while another thread processes audio. Nothing
// may crash, and no output sample may be NaN, infinite or subnormal for any of the test
// signals at the parameters' defaults, extremes or random values.

#include "HostedPlugin.h"
#include "PluginsUnderTest.h"
#include "support/HostileAudio.h"

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>
#include <thread>

namespace juce
{
// The Linux message loop's single step (modal loops are compiled out).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace brask::testing;

struct Bundle
{
    std::string key;
    std::string path;
};

void PrintTo (const Bundle& bundle, std::ostream* os)
{
    *os << bundle.key;
}

std::vector<Bundle> bundles()
{
    std::vector<Bundle> result;

    for (const auto& plugin : brask_host::pluginsUnderTest())
        result.push_back ({ plugin.key, plugin.bundlePath });

    return result;
}

// Drives an instance the way the tests below need: blocks over the current layout, every
// signal under several parameter settings, every output sample scanned.
class Driver
{
public:
    explicit Driver (juce::AudioPluginInstance& p) : plugin (p) {}

    // One block of `numSamples` of `signal` on the main bus (and the sidechain, when
    // enabled); returns false when the output held a bad sample.
    bool block (int numSamples, Signal signal, double sampleRate, const std::string& where)
    {
        const int mainChannels = plugin.getMainBusNumInputChannels();
        const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        const int sidechainChannels = plugin.getTotalNumInputChannels() - mainChannels;

        buffer.setSize (std::max (channels, 1), std::max (numSamples, 1), false, false, true);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, numSamples);
        view.clear();
        mainSource.fill (view, 0, mainChannels, numSamples, signal, sampleRate);
        sidechainSource.fill (view, mainChannels, sidechainChannels, numSamples, signal, sampleRate);

        plugin.processBlock (view, midi);
        midi.clear();

        const int before = scan.bad;
        scan.scan (view, plugin.getMainBusNumOutputChannels(), numSamples, where);
        return scan.bad == before;
    }

    // Every signal for `blocksPerSignal` blocks, at defaults, minimum, maximum and random
    // values (re-drawn every block).
    void everySignal (double sampleRate, int blockSize, int blocksPerSignal, const std::string& where)
    {
        const std::pair<const char*, int> settings[] = { { "defaults", 0 }, { "minimum", 1 }, { "maximum", 2 }, { "random", 3 } };

        for (const auto& [settingName, setting] : settings)
        {
            if (setting < 3)
                setAll (plugin, setting == 0 ? Setting::defaults : setting == 1 ? Setting::minimum : Setting::maximum);

            for (const auto signal : allSignals)
            {
                for (int i = 0; i < blocksPerSignal; ++i)
                {
                    if (setting == 3)
                        randomise (plugin, random);

                    if (! block (blockSize, signal, sampleRate,
                                 where + ", " + settingName + ", " + signalName (signal)))
                        return;
                }
            }
        }
    }

    juce::AudioPluginInstance& plugin;
    juce::AudioBuffer<float> buffer { 4, 8192 };
    juce::MidiBuffer midi;
    SignalSource mainSource { 11 }, sidechainSource { 12 };
    juce::Random random { 99 };
    OutputScan scan;
};

// Processes blocks of varying signals on its own thread, as a host's audio thread does,
// until stopped.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& plugin, double sampleRate)
        : driver (plugin),
          thread ([this, sampleRate] {
              for (int n = 0; ! stop.load(); ++n)
              {
                  const auto signal = allSignals[static_cast<size_t> (n / 16) % std::size (allSignals)];
                  driver.block (256, signal, sampleRate, "block " + std::to_string (n) + ", " + signalName (signal));
                  blocks.fetch_add (1);
              }
          })
    {
    }

    ~AudioThread() { finish(); }

    void finish()
    {
        stop = true;

        if (thread.joinable())
            thread.join();
    }

    // Waits (pumping the message loop) until the audio thread has processed `count` more blocks.
    void waitForBlocks (int count)
    {
        const auto target = blocks.load() + count;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000.0;

        while (blocks.load() < target && juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    Driver driver;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

class HostileHost : public testing::TestWithParam<Bundle>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        auto instance = brask_host::loadBundle (GetParam().path, sampleRate, blockSize);
        EXPECT_NE (instance, nullptr) << "cannot load " << GetParam().path;
        return instance;
    }

    static void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
    {
        plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin.prepareToPlay (sampleRate, blockSize);
    }

    static bool setLayout (juce::AudioPluginInstance& plugin, const Layout& layout)
    {
        return plugin.setBusesLayout (layout.toBuses());
    }
};

TEST_P (HostileHost, SampleRatesFromOneHertzToThreeHundredEightyFourKilohertz)
{
    for (const double rate : { 1.0, 1234.5678, 384000.0 })
    {
        auto plugin = load (rate);
        ASSERT_NE (plugin, nullptr);
        Driver driver (*plugin);
        prepare (*plugin, rate, 512);
        driver.everySignal (rate, 512, 6, std::to_string (rate) + " Hz");
        plugin->releaseResources();
        EXPECT_EQ (driver.scan.bad, 0) << driver.scan.firstBad;
    }
}

TEST_P (HostileHost, PreparedAgainAtAnotherRateWithoutRelease)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    Driver driver (*plugin);

    const std::pair<double, int> preparations[] = { { 44100.0, 512 }, { 96000.0, 256 }, { 22050.0, 1024 },
                                                    { 384000.0, 64 }, { 1.0, 32 }, { 48000.0, 512 } };

    for (const auto& [rate, blockSize] : preparations)
    {
        prepare (*plugin, rate, blockSize);
        driver.everySignal (rate, blockSize, 3, "re-prepared at " + std::to_string (rate) + " Hz");
    }

    plugin->releaseResources();
    EXPECT_EQ (driver.scan.bad, 0) << driver.scan.firstBad;
}

// JUCE 7.0.5's VST3 client copies every block into scratch buffers sized by the block size
// the host announced in setupProcessing, without checking the block's length: a longer block
// overruns the heap there before any plug-in code runs (a heap-buffer-overflow under
// AddressSanitizer, a crash in the next block without it). The processors themselves cope
// with such blocks (the real-time driver's "longer than announced" case). Enable this case
// once the client guards its scratch buffers.
TEST_P (HostileHost, DISABLED_BlocksLongerThanAnnounced)
{
    auto plugin = load (48000.0, 64);
    ASSERT_NE (plugin, nullptr);
    Driver driver (*plugin);
    prepare (*plugin, 48000.0, 64);

    for (const int blockSize : { 65, 1000, 8192 })
        driver.everySignal (48000.0, blockSize, 2, "announced 64, sent " + std::to_string (blockSize));

    plugin->releaseResources();
    EXPECT_EQ (driver.scan.bad, 0) << driver.scan.firstBad;
}

TEST_P (HostileHost, EmptyBlocks)
{
    auto plugin = load (48000.0, 64);
    ASSERT_NE (plugin, nullptr);
    Driver driver (*plugin);
    prepare (*plugin, 48000.0, 64);

    driver.everySignal (48000.0, 0, 2, "empty blocks");

    // Empty blocks between ordinary ones, as hosts send to flush parameter changes.
    for (int i = 0; i < 64; ++i)
        driver.block (i % 2 == 0 ? 0 : 64, allSignals[static_cast<size_t> (i / 8) % std::size (allSignals)], 48000.0,
                      "alternating empty blocks");

    plugin->releaseResources();
    EXPECT_EQ (driver.scan.bad, 0) << driver.scan.firstBad;
}

TEST_P (HostileHost, LayoutChangedBetweenBlocks)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    Driver driver (*plugin);

    // While processing, a VST3 host may still switch buses on and off (some hosts do), which
    // changes the processor's layout without a new prepareToPlay. JUCE's host class offers
    // no such call, so these go to the plug-in's component directly.
    struct ComponentOf : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin->getExtensions (visitor);
    auto* component = visitor.component;
    ASSERT_NE (component, nullptr);

    struct Switch { Steinberg::Vst::BusDirection direction; int bus; bool on; const char* name; };
    const Switch switches[] = {
        { Steinberg::Vst::kInput, 1, false, "sidechain off" },  { Steinberg::Vst::kInput, 1, true, "sidechain on" },
        { Steinberg::Vst::kInput, 0, false, "main input off" }, { Steinberg::Vst::kOutput, 0, false, "main output off" },
        { Steinberg::Vst::kInput, 0, true, "main input on" },   { Steinberg::Vst::kOutput, 0, true, "main output on" },
        { Steinberg::Vst::kInput, 1, false, "sidechain off again" },
    };

    for (const auto& layout : { Layout { 2, 2 }, Layout { 1, 1 }, Layout { 2, 1 } })
    {
        plugin->releaseResources();
        ASSERT_TRUE (setLayout (*plugin, layout)) << layout.name();
        prepare (*plugin, 48000.0, 512);

        for (const auto& change : switches)
        {
            component->activateBus (Steinberg::Vst::kAudio, change.direction, change.bus, change.on);
            driver.everySignal (48000.0, 512, 2, layout.name() + ", while processing: " + change.name);
        }
    }

    plugin->releaseResources();
    EXPECT_EQ (driver.scan.bad, 0) << driver.scan.firstBad;
}

TEST_P (HostileHost, StateRestoredWhileAudioIsProcessed)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    setLayout (*plugin, Layout { 2, 2 });
    prepare (*plugin, 48000.0, 256);

    // Blocks saved at defaults, at the extremes and at random values, plus damaged ones.
    std::vector<juce::MemoryBlock> blocks;
    juce::Random random (5);

    for (int i = 0; i < 6; ++i)
    {
        if (i < 3)
            setAll (*plugin, i == 0 ? Setting::defaults : i == 1 ? Setting::minimum : Setting::maximum);
        else
            randomise (*plugin, random);

        blocks.emplace_back();
        plugin->getStateInformation (blocks.back());
    }

    blocks.emplace_back (blocks.front().getData(), blocks.front().getSize() / 2);
    blocks.emplace_back (size_t { 3 }, true);

    AudioThread audio (*plugin, 48000.0);

    for (int i = 0; i < 120; ++i)
    {
        const auto& state = blocks[static_cast<size_t> (i) % blocks.size()];
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        audio.waitForBlocks (1);
    }

    audio.finish();
    plugin->releaseResources();
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.driver.scan.bad, 0) << audio.driver.scan.firstBad;
}

TEST_P (HostileHost, EditorOpenedAndClosedWhileAudioIsProcessed)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, 48000.0, 256);

    AudioThread audio (*plugin, 48000.0);

    for (int i = 0; i < 4; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        audio.waitForBlocks (20);
        editor.reset();
        audio.waitForBlocks (5);
    }

    audio.finish();
    plugin->releaseResources();
    EXPECT_EQ (audio.driver.scan.bad, 0) << audio.driver.scan.firstBad;
}

INSTANTIATE_TEST_SUITE_P (Plugins, HostileHost, testing::ValuesIn (bundles()),
                          [] (const testing::TestParamInfo<Bundle>& info) { return info.param.key; });
} // namespace
