#include "TovelAudioProcessor.h"

#include "TovelParameters.h"

#include "../../common/BraskStateBlock.h"

#include <algorithm>

TovelAudioProcessor::TovelAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PARAMETERS"), tovel::createParameterLayout())
{
    currentSampleRate = 44100.0;
    resetMeters();
}

TovelAudioProcessor::~TovelAudioProcessor()
{
    resetMeters();
}

const juce::String TovelAudioProcessor::getName() const
{
    return "Tovel";
}

void TovelAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = std::max (sampleRate, 1.0);
    resetMeters();
}

void TovelAudioProcessor::releaseResources()
{
    resetMeters();
}

void TovelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    auto mainInput = getBusBuffer (buffer, true, 0);
    auto mainOutput = getBusBuffer (buffer, false, 0);
    const int numSamples = mainOutput.getNumSamples();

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

    const auto readRaw = [this] (const char* id) { return parameters.getRawParameterValue (id)->load (std::memory_order_relaxed); };

    const bool active = readRaw (tovel::ParamIDs::power) >= 0.5f && ! (readRaw (tovel::ParamIDs::masterBypass) >= 0.5f);

    if (! active)
    {
        resetMeters();
        return;
    }

    // The compressor model runs here once it exists; until then an active block keeps
    // the copied input.
}

juce::AudioProcessorEditor* TovelAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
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

std::pair<float, float> TovelAudioProcessor::getMeterValues() const noexcept
{
    return { gainReductionDb.load (std::memory_order_relaxed), outputLevelDb.load (std::memory_order_relaxed) };
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TovelAudioProcessor();
}
