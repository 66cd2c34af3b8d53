// Cost of Tovel's processBlock per frame in its operating regimes.

#include "PluginBenchmarkRig.h"

#include "NonFiniteInput.h"

#include "engine/CoreKernels.h"
#include "engine/TovelAudioProcessor.h"
#include "engine/TovelParameters.h"

namespace
{
using brask::bench::Regime;
using brask::bench::setParameter;

// Knob choices hold "Min" at index 0, so knob value v is index v + 1.
void setKnob (juce::AudioProcessor& p, const char* id, int value)
{
    setParameter (p, id, static_cast<float> (value + 1));
}

float gainReduction (juce::AudioProcessor& p)
{
    return static_cast<TovelAudioProcessor&> (p).gainReductionDb.load (std::memory_order_relaxed);
}

std::vector<Regime> tovelRegimes()
{
    std::vector<Regime> regimes;

    for (const bool limit : { false, true })
    {
        const std::string mode = limit ? "limit" : "comp";

        // Peak reduction 30 on the full-scale programme holds the cell between about 5 and
        // 15 dB of gain reduction in both modes.
        const auto configure = [limit] (juce::AudioProcessor& p)
        {
            setKnob (p, tovel::ParamIDs::peakReduct, 30);
            setKnob (p, tovel::ParamIDs::gain, 50);
            setParameter (p, tovel::ParamIDs::compLimit, limit ? 1.0f : 0.0f);
            setParameter (p, tovel::ParamIDs::emphasis, 0.0f);
            setParameter (p, tovel::ParamIDs::mix, 100.0f);
        };

        Regime compressing { mode + "-compressing", configure };
        compressing.gainReductionMeter = gainReduction;
        regimes.push_back (compressing);

        // A second of full-scale programme, then half a second 40 dB down, over and over:
        // the timed blocks are the cell letting go.
        Regime releasing = compressing;
        releasing.name = mode + "-releasing";
        releasing.peak = 0.01f;
        releasing.loadSeconds = 1.0;
        releasing.timedSeconds = 0.5;
        regimes.push_back (releasing);

        Regime silence = compressing;
        silence.name = mode + "-silence";
        silence.peak = 0.0f;
        regimes.push_back (silence);

        // Peak reduction automated to a new step before every block, sweeping 0..100 and
        // back: each block first redraws the transfer table.
        Regime sweep = compressing;
        sweep.name = mode + "-peak-sweep";
        sweep.beforeBlock = [] (juce::AudioProcessor& p, long block)
        {
            const long step = block % 200;
            setKnob (p, tovel::ParamIDs::peakReduct, static_cast<int> (step <= 100 ? step : 200 - step));
        };
        regimes.push_back (sweep);

        Regime powerOff = compressing;
        powerOff.name = mode + "-power-off";
        powerOff.configure = [configure] (juce::AudioProcessor& p)
        {
            configure (p);
            setParameter (p, tovel::ParamIDs::power, 0.0f);
        };
        regimes.push_back (powerOff);
    }

    return regimes;
}

// Every regime with one kernel set, as "tovel.<set>/...": the set of the scan for samples
// that are not finite, which every block runs before the core and which picks its own set
// when the code loads (BRASK_KERNELS=baseline gives the baseline one). So each row times
// one set throughout, and run-benchmarks.sh runs this program once more with
// BRASK_KERNELS=baseline for the baseline rows. The report names the set a host gets.
const bool registered = []
{
    using namespace tovel::kernels;
    benchmark::AddCustomContext ("tovel_kernels", preferredKernels().name);

    const auto variant = brask::nonfinite::activeScan() == &brask::nonfinite::avx2::scan ? KernelVariant::avx2
                                                                                         : KernelVariant::baseline;
    if (variantSupported (variant))
    {
        const std::string name = kernelSet (variant).name;
        brask::bench::registerRegimes ("tovel." + name, tovelRegimes(),
                                       brask::bench::withKernels (name, [] { return std::make_unique<TovelAudioProcessor>(); }));
    }

    return true;
}();
} // namespace
