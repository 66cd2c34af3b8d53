// Cost of Pelmar's processBlock per frame in its operating regimes.

#include "PluginBenchmarkRig.h"

#include "NonFiniteInput.h"

#include "engine/ExpanderKernels.h"
#include "engine/PelmarAudioProcessor.h"
#include "engine/PelmarParameters.h"

namespace
{
using brask::bench::Regime;
using brask::bench::setParameter;

float gainReduction (juce::AudioProcessor& p)
{
    return static_cast<NewProjectAudioProcessor&> (p).gainReductionDb.load (std::memory_order_relaxed);
}

// Threshold -24 dB with 30 dB of range: the programme's level swing takes the detector
// above and below the threshold, so the gain keeps moving.
void expander (juce::AudioProcessor& p)
{
    setParameter (p, pelmar::ParamIDs::threshold, -6.0f);
    setParameter (p, pelmar::ParamIDs::range, 30.0f);
    setParameter (p, pelmar::ParamIDs::output, 0.0f);
    setParameter (p, pelmar::ParamIDs::highPass, 60.0f);
    setParameter (p, pelmar::ParamIDs::lowPass, 8000.0f);
    setParameter (p, pelmar::ParamIDs::release, 1.0f);
}

std::vector<Regime> pelmarRegimes()
{
    Regime expanding { "expanding", expander };
    expanding.gainReductionMeter = gainReduction;

    Regime ducking = expanding;
    ducking.name = "ducking";
    ducking.configure = [] (juce::AudioProcessor& p)
    {
        expander (p);
        setParameter (p, pelmar::ParamIDs::ducking, 1.0f);
    };

    Regime listen = expanding;
    listen.name = "listen";
    listen.configure = [] (juce::AudioProcessor& p)
    {
        expander (p);
        setParameter (p, pelmar::ParamIDs::listen, 1.0f);
    };

    Regime delay = expanding;
    delay.name = "delay-20ms";
    delay.configure = [] (juce::AudioProcessor& p)
    {
        expander (p);
        setParameter (p, pelmar::ParamIDs::delay, 20.0f);
    };

    // The sidechain bus carries a burst train; the expander opens on every burst.
    Regime external = expanding;
    external.name = "external-sidechain";
    external.sidechain = true;
    external.configure = [] (juce::AudioProcessor& p)
    {
        expander (p);
        setParameter (p, pelmar::ParamIDs::source, 1.0f);
    };

    return { expanding, ducking, listen, delay, external };
}

// What both plug-ins pay in every block to find input samples that are not finite: the
// scan of each channel they read (the main input, and the sidechain when it feeds the
// detector), on ordinary audio, where it finds none. Timed alone so that the report can
// set it against the engines' cost in the same format.
void scanInput (benchmark::State& state, brask::bench::Format format, int channels)
{
    juce::AudioBuffer<float> buffer (channels, format.blockSize);
    auto source = brask::bench::Source::make (format, channels, 2.0, 0.5f);
    source.copyNext (buffer.getArrayOfWritePointers(), format.blockSize);

    for (auto _ : state)
    {
        const bool found = brask::silenceNonFiniteInput (buffer.getArrayOfWritePointers(), channels, format.blockSize);
        benchmark::DoNotOptimize (found);
        benchmark::ClobberMemory();
    }

    brask::bench::reportFrames (state, format.blockSize);
}

// Pelmar and the scan pick their kernels when their code loads, so one run times one set,
// named "pelmar.<set>" and "scan.<set>"; run-benchmarks.sh runs it again with
// BRASK_KERNELS=baseline.
const bool registered = []
{
    const std::string kernels = pelmar::kernels::activeKernels().name;
    benchmark::AddCustomContext ("pelmar_kernels", kernels);
    brask::bench::registerRegimes ("pelmar." + kernels, pelmarRegimes(), [] { return std::make_unique<NewProjectAudioProcessor>(); });

    const std::string scan = brask::nonfinite::activeScan() == &brask::nonfinite::avx2::scan ? "avx2" : "baseline";

    for (const auto& format : brask::bench::allFormats())
        for (const bool sidechain : { false, true })
            benchmark::RegisterBenchmark (("scan." + scan + (sidechain ? "/input-and-sidechain/" : "/input/") + brask::bench::formatName (format)).c_str(),
                                          [=] (benchmark::State& state) { scanInput (state, format, format.channels * (sidechain ? 2 : 1)); })
                ->Unit (benchmark::kMicrosecond);

    return true;
}();
} // namespace
