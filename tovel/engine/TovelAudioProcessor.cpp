#include "TovelAudioProcessor.h"

#include "TovelParameters.h"
#include "editor/TovelAudioProcessorEditor.h"

#include "../../common/BraskPluginName.h"
#include "../../common/BraskStateBlock.h"
#include "../../common/NonFiniteInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// IDs of TovelAudioProcessor::ReadParameter, in its order.
constexpr const char* readParameterIds[] = { tovel::ParamIDs::power, tovel::ParamIDs::masterBypass, tovel::ParamIDs::peakReduct,
                                             tovel::ParamIDs::gain, tovel::ParamIDs::emphasis, tovel::ParamIDs::mix,
                                             tovel::ParamIDs::compLimit };

// Replaces the samples that are not finite with silence; returns the sum of the squares
// of all samples of the channels.
double silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    double sum = 0.0;

    for (int c = 0; c < channels; ++c)
    {
        float* x = buffer.getWritePointer (c);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;

            sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
        }
    }

    return sum;
}
} // namespace

TovelAudioProcessor::TovelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), tovel::createParameterLayout())
{
    currentSampleRate = 44100.0;
    resetMeters();

    for (int which = 0; which < numReadParameters; ++which)
    {
        rawValues[which] = parameters.getRawParameterValue (readParameterIds[which]);
        jassert (rawValues[which] != nullptr);
        lastFiniteValues[which] = rawValues[which]->load();
    }
}

TovelAudioProcessor::~TovelAudioProcessor()
{
    compressorCore.resetCore();
    resetMeters();
}

const juce::String TovelAudioProcessor::getName() const
{
    return "Tovel";
}

void TovelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = std::max (sampleRate, 1.0);
    compressorCore.prepareCore (sampleRate, getMainBusNumInputChannels());
    meterChannels = compressorCore.numChannels;
    fadeInDone = fadeInLength;
    resetMeters();
}

void TovelAudioProcessor::releaseResources()
{
    compressorCore.resetCore();
    fadeInDone = fadeInLength;
    resetMeters();
}

void TovelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWith (buffer, false);
}

void TovelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWith (buffer, true);
}

float TovelAudioProcessor::readParameter (ReadParameter which) noexcept
{
    const float value = rawValues[which]->load (std::memory_order_relaxed);

    if (std::isfinite (value))
        lastFiniteValues[which] = value;

    return lastFiniteValues[which];
}

void TovelAudioProcessor::processWith (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    auto mainInput = getBusBuffer (buffer, true, 0);
    auto mainOutput = getBusBuffer (buffer, false, 0);
    const int numSamples = mainOutput.getNumSamples();

    // The host's bypass is Master Bypass: the output is the input and the model stands
    // still, so releasing it resumes from the gain reduction the model had, as Master
    // Bypass and Power Off do.
    const bool active = ! hostBypassed && readParameter (power) >= 0.5f && ! (readParameter (masterBypass) >= 0.5f);

    auto sidechain = getBusBuffer (buffer, true, 1);
    const bool useSidechain = active && getBusCount (true) > 1 && getChannelCountOfBus (true, 1) > 0
                              && sidechain.getNumChannels() > 0;

    // A sample that is not finite reads as silence before anything hears it, whether the
    // block is processed or passed through.
    brask::silenceNonFiniteInput (mainInput.getArrayOfWritePointers(), mainInput.getNumChannels(), numSamples);

    if (useSidechain)
        brask::silenceNonFiniteInput (sidechain.getArrayOfWritePointers(), sidechain.getNumChannels(), numSamples);

    // The output starts as a copy of the input; with equal layouts JUCE hands both
    // buses the same channels, and nothing moves.
    for (int channel = 0; channel < mainOutput.getNumChannels(); ++channel)
    {
        if (channel < mainInput.getNumChannels())
        {
            if (mainInput.getReadPointer (channel) != mainOutput.getReadPointer (channel) && numSamples > 0)
                mainOutput.copyFrom (channel, 0, mainInput, channel, 0, numSamples);
        }
        else
        {
            mainOutput.clear (channel, 0, numSamples);
        }
    }

    if (! active)
    {
        resetMeters();
        return;
    }

    // Choice parameters hold their index: "Min" and "0" both become 0, "100" and "Max" 100.
    tovel::CoreControls controls;
    controls.peakReduction = std::clamp (readParameter (peakReduct) - 1.0f, 0.0f, 100.0f);
    controls.gain = std::clamp (readParameter (gain) - 1.0f, 0.0f, 100.0f);
    controls.emphasis = readParameter (emphasis);
    controls.mix = readParameter (mix);
    controls.limitMode = readParameter (compLimit) >= 0.5f;

    double sum = compressorCore.processCoreBlock (mainOutput.getArrayOfWritePointers(), mainOutput.getNumChannels(), numSamples, controls,
                                                  useSidechain ? sidechain.getArrayOfReadPointers() : nullptr,
                                                  useSidechain ? sidechain.getNumChannels() : 0);
    meterChannels = std::min (compressorCore.numChannels, mainOutput.getNumChannels());

    // Input that passed the scan keeps every memory of the model finite. Should a memory
    // still go astray, what it spoils must not outlive the block: the model goes back to
    // where it stood before it, and the spoiled output samples are silenced. The output
    // then fades back in, so that neither the end of the silence nor the filters resuming
    // from their older memories click or burst. Ordinary blocks pay a sum over the model's
    // state and one test of the block's sum.
    const bool repaired = compressorCore.restoreFiniteState();

    if (fadeInDone < fadeInLength)
        sum = fadeIn (mainOutput, meterChannels);

    if (repaired || ! std::isfinite (sum))
    {
        if (! std::isfinite (sum))
        {
            fadeInLength = std::max (1, static_cast<int> (std::lround (currentSampleRate * fadeInSeconds)));
            fadeInDone = 0;
        }

        sum = silenceNonFiniteSamples (mainOutput, meterChannels);
        mendedBlocks.fetch_add (1, std::memory_order_relaxed);
    }

    // The mean square stays within the float range: the colouration's harmonics can make
    // the output of a sample near the input bound too loud to square in single precision.
    const double values = static_cast<double> (std::max (mainOutput.getNumChannels() * numSamples, 1));
    updateMeters (static_cast<float> (std::min (sum / values, static_cast<double> (std::numeric_limits<float>::max()))), numSamples);
}

double TovelAudioProcessor::fadeIn (juce::AudioBuffer<float>& buffer, int channels) noexcept
{
    const int n = buffer.getNumSamples();
    const int done = fadeInDone;
    const float step = 1.0f / static_cast<float> (fadeInLength);
    double sum = 0.0;

    for (int c = 0; c < channels; ++c)
    {
        float* y = buffer.getWritePointer (c);

        for (int i = 0; i < n; ++i)
        {
            if (done + i < fadeInLength)
                y[i] *= static_cast<float> (done + i + 1) * step;

            sum += static_cast<double> (y[i]) * static_cast<double> (y[i]);
        }
    }

    fadeInDone = std::min (fadeInLength, done + n);
    return sum;
}

juce::AudioProcessorEditor* TovelAudioProcessor::createEditor()
{
    return new TovelAudioProcessorEditor (*this);
}

void TovelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    brask::saveStateBlock (parameters, destData);
}

void TovelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    brask::restoreStateBlock (parameters, data, sizeInBytes);
}

bool TovelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet() != mainOut)
        return false;

    const auto sidechain = layouts.inputBuses.size() > 1 ? layouts.getChannelSet (true, 1)
                                                         : juce::AudioChannelSet::disabled();

    return sidechain.size() == 0 || sidechain == juce::AudioChannelSet::mono()
        || sidechain == juce::AudioChannelSet::stereo();
}

void TovelAudioProcessor::resetMeters() noexcept
{
    outputMeanSquare = 0.0f;
    gainReductionSmoothed = 0.0f;
    gainReductionDb.store (0.0f, std::memory_order_relaxed);
    outputLevelDb.store (-120.0f, std::memory_order_relaxed);
}

void TovelAudioProcessor::updateMeters (float meanSquare, int numSamples) noexcept
{
    const auto fs = static_cast<float> (currentSampleRate);
    const float c = -(static_cast<float> (numSamples) / fs);

    // One-pole smoothers applied once per block: 0.13 s for the output level, 85 ms while
    // gain reduction grows and 0.36 s while it falls.
    outputMeanSquare += (1.0f - std::exp (c / 0.13f)) * (meanSquare - outputMeanSquare);

    float reduction = 0.0f;
    const auto& core = compressorCore;
    if (meterChannels == 2)
    {
        reduction = core.linkedCell.gainReduction;
    }
    else
    {
        for (int channel = 0; channel < meterChannels; ++channel)
            reduction += core.channels[channel].cell.gainReduction;

        reduction /= static_cast<float> (std::max (meterChannels, 1));
    }

    const float tau = reduction > gainReductionSmoothed ? 0.085f : 0.36f;
    gainReductionSmoothed += (1.0f - std::exp (c / tau)) * (reduction - gainReductionSmoothed);

    gainReductionDb.store (std::isnan (gainReductionSmoothed) ? 0.0f : std::max (gainReductionSmoothed, 0.0f), std::memory_order_relaxed);
    outputLevelDb.store (10.0f * std::log10 (std::max (outputMeanSquare, 1e-12f)), std::memory_order_relaxed);
}

std::pair<float, float> TovelAudioProcessor::getMeterValues() const noexcept
{
    return { gainReductionDb.load (std::memory_order_relaxed), outputLevelDb.load (std::memory_order_relaxed) };
}

// The name the shared juce_gui_basics gives accessibility clients, set while the module
// loads.
[[maybe_unused]] static const bool pluginNamed = (brask::pluginName = JucePlugin_Name, true);

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TovelAudioProcessor();
}
