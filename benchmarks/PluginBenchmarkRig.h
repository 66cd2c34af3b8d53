#pragma once

#include "BenchmarkFormats.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

// Drives a plug-in's processor the way a host does, block by block, for the benchmarks.
namespace brask::bench
{
// Sets a parameter to a value in its own units (a choice takes its index); a missing ID
// is a fault in the benchmark itself.
inline void setParameter (juce::AudioProcessor& processor, const char* id, float value)
{
    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
            return;
        }
    }

    std::fprintf (stderr, "no parameter '%s'\n", id);
    std::abort();
}

// One operating regime of a processor.
struct Regime
{
    std::string name;

    // Sets the parameters.
    std::function<void (juce::AudioProcessor&)> configure;

    // Peak of the timed programme (0 = silence), and whether a sidechain bus is enabled
    // and fed with a burst train.
    float peak = 1.0f;
    bool sidechain = false;

    // Regimes that need a loaded history (a release) alternate `loadSeconds` of programme
    // at `loadPeak`, processed outside the timing, with `timedSeconds` of timed programme.
    // With loadSeconds 0 the timed programme simply runs on.
    double loadSeconds = 0.0;
    float loadPeak = 1.0f;
    double timedSeconds = 0.0;

    // The processor's gain-reduction meter in dB, reported as an average over the timed
    // blocks so a reader can see that the regime does what its name says.
    std::function<float (juce::AudioProcessor&)> gainReductionMeter;

    // When set, runs before every timed block with the block's number, inside the timing
    // (automation as a host sends it: a parameter change, then the block).
    std::function<void (juce::AudioProcessor&, long block)> beforeBlock;
};

class PluginRig
{
public:
    PluginRig (std::unique_ptr<juce::AudioProcessor> processorToUse, const Format& formatToUse, bool withSidechain)
        : processor (std::move (processorToUse)), format (formatToUse)
    {
        const auto set = format.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.inputBuses.add (withSidechain ? set : juce::AudioChannelSet::disabled());
        layout.outputBuses.add (set);

        if (! processor->setBusesLayout (layout))
        {
            std::fprintf (stderr, "layout not accepted\n");
            std::abort();
        }

        processor->setRateAndBufferSizeDetails (format.sampleRate, format.blockSize);
        processor->prepareToPlay (format.sampleRate, format.blockSize);

        buffer.setSize (std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels()), format.blockSize);
    }

    ~PluginRig() { processor->releaseResources(); }

    juce::AudioProcessor& get() { return *processor; }

    // Fills the main channels from `main` (and the sidechain's from `side`) and processes
    // one block.
    void processBlock (Source& main, Source* side)
    {
        main.copyNext (buffer.getArrayOfWritePointers(), format.blockSize);

        if (side != nullptr)
            side->copyNext (buffer.getArrayOfWritePointers() + format.channels, format.blockSize);

        processor->processBlock (buffer, midi);
    }

private:
    std::unique_ptr<juce::AudioProcessor> processor;
    Format format;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// Times processBlock in one regime and format; the counters give the cost per frame and
// the average gain reduction of the timed blocks.
inline void runRegime (benchmark::State& state, const Format& format, const Regime& regime,
                       const std::function<std::unique_ptr<juce::AudioProcessor>()>& create)
{
    PluginRig rig (create(), format, regime.sidechain);
    regime.configure (rig.get());

    auto timed = Source::make (format, format.channels, 2.0, regime.peak);
    auto load = Source::make (format, format.channels, 2.0, regime.loadPeak);
    auto side = Source::make (format, format.channels, 2.0, 1.0f, true);
    Source* sidechain = regime.sidechain ? &side : nullptr;

    const auto blocksFor = [&] (double seconds) { return std::max (1, static_cast<int> (seconds * format.sampleRate) / format.blockSize); };

    // Settle the processor (and build whatever it builds in its first block).
    for (int b = blocksFor (0.5); b > 0; --b)
        rig.processBlock (regime.loadSeconds > 0.0 ? load : timed, sidechain);

    const int timedPerCycle = regime.loadSeconds > 0.0 ? blocksFor (regime.timedSeconds) : 0;
    int timedLeft = timedPerCycle;
    double reductionSum = 0.0;
    long blocks = 0;

    for (auto _ : state)
    {
        if (timedPerCycle > 0 && timedLeft == 0)
        {
            state.PauseTiming();
            for (int b = blocksFor (regime.loadSeconds); b > 0; --b)
                rig.processBlock (load, sidechain);
            timedLeft = timedPerCycle;
            state.ResumeTiming();
        }

        if (regime.beforeBlock)
            regime.beforeBlock (rig.get(), blocks);

        rig.processBlock (timed, sidechain);
        --timedLeft;

        reductionSum += regime.gainReductionMeter (rig.get());
        ++blocks;
    }

    reportFrames (state, format.blockSize);
    state.counters["gr_dB"] = blocks > 0 ? reductionSum / static_cast<double> (blocks) : 0.0;
}

// A factory whose processors run the named kernel set ("baseline", or "" for the widest
// the CPU runs): the plug-ins pick their kernels when they are made, from BRASK_KERNELS.
inline std::function<std::unique_ptr<juce::AudioProcessor>()> withKernels (
    const std::string& kernels, std::function<std::unique_ptr<juce::AudioProcessor>()> create)
{
    return [kernels, create]
    {
        const char* previous = std::getenv ("BRASK_KERNELS");
        const std::string saved = previous != nullptr ? previous : "";

        if (kernels == "baseline")
            setenv ("BRASK_KERNELS", "baseline", 1);
        else
            unsetenv ("BRASK_KERNELS");

        auto processor = create();

        if (previous != nullptr)
            setenv ("BRASK_KERNELS", saved.c_str(), 1);
        else
            unsetenv ("BRASK_KERNELS");

        return processor;
    };
}

// Registers every regime in every format as "<plugin>/<regime>/<rate>/<block>/<channels>".
inline void registerRegimes (const std::string& plugin, const std::vector<Regime>& regimes,
                             std::function<std::unique_ptr<juce::AudioProcessor>()> create)
{
    for (const auto& regime : regimes)
        for (const auto& format : allFormats())
            benchmark::RegisterBenchmark ((plugin + "/" + regime.name + "/" + formatName (format)).c_str(),
                                          [=] (benchmark::State& state) { runRegime (state, format, regime, create); })
                ->Unit (benchmark::kMicrosecond);
}
} // namespace brask::bench
