#include "PelmarAudioProcessor.h"

#include "Decibels.h"
#include "EnvelopeTiming.h"
#include "ExpanderGainPath.h"
#include "ExpanderKernels.h"
#include "PelmarParameters.h"
#include "SidechainFilterBank.h"

#include "../editor/PelmarAudioProcessorEditor.h"

#include "../../common/BraskPluginName.h"
#include "../../common/BraskStateBlock.h"
#include "../../common/NonFiniteInput.h"

#include <algorithm>
#include <cmath>

namespace
{
// Longest alignment delay; the lines hold this much plus a few samples of headroom.
constexpr double maximumDelayMilliseconds = 20.0;
constexpr int delayLineHeadroomSamples = 4;

// IDs of NewProjectAudioProcessor::ReadParameter, in its order.
constexpr const char* readParameterIds[] = { pelmar::ParamIDs::threshold, pelmar::ParamIDs::range, pelmar::ParamIDs::output,
                                             pelmar::ParamIDs::highPass, pelmar::ParamIDs::lowPass, pelmar::ParamIDs::delay,
                                             pelmar::ParamIDs::release, pelmar::ParamIDs::source, pelmar::ParamIDs::ducking,
                                             pelmar::ParamIDs::listen, pelmar::ParamIDs::bypass };

float stateSum (const pelmar::SidechainBiquad& section) noexcept
{
    float sum = 0.0f;

    for (int slot = 0; slot < pelmar::sidechainChannelSlots; ++slot)
        sum += section.state1[slot] + section.state2[slot];

    return sum;
}

void zeroNonFinite (float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            x[i] = 0.0f;
}
} // namespace

NewProjectAudioProcessor::NewProjectAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("PELMAR_PARAMETERS"), pelmar::createParameterLayout())
{
    for (int which = 0; which < numReadParameters; ++which)
    {
        rawValues[which] = parameters.getRawParameterValue (readParameterIds[which]);
        lastFiniteValues[which] = readParameterValue (static_cast<ReadParameter> (which));
    }
}

void NewProjectAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    detectorEnvelope = 0.0f;
    smoothedGainDb = 0.0f;
    lastFiniteGainDb = 0.0f;
    allocateDelayLines();

    // The coefficients stay until the next block redesigns them.
    resetSidechainFilters();
}

void NewProjectAudioProcessor::releaseResources()
{
    allocateDelayLines();
}

void NewProjectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWith (buffer, false);
}

void NewProjectAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processWith (buffer, true);
}

void NewProjectAudioProcessor::processWith (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    auto mainIn = getBusBuffer (buffer, true, 0);
    auto mainOut = getBusBuffer (buffer, false, 0);
    const int inCh = mainIn.getNumChannels();
    const int outCh = mainOut.getNumChannels();
    const int procCh = std::min (inCh, outCh);

    for (int channel = inCh; channel < outCh; ++channel)
        mainOut.clear (channel, 0, n);

    const float threshold = readFiniteParameter (ReadParameter::threshold);
    const float range = readFiniteParameter (ReadParameter::range);
    const float output = readFiniteParameter (ReadParameter::output);
    const float highPass = readFiniteParameter (ReadParameter::highPass);
    const float lowPass = readFiniteParameter (ReadParameter::lowPass);
    const float delay = readFiniteParameter (ReadParameter::delay);
    const float release = readFiniteParameter (ReadParameter::release);
    const float source = readFiniteParameter (ReadParameter::source);
    const float ducking = readFiniteParameter (ReadParameter::ducking);
    const float listen = readFiniteParameter (ReadParameter::listen);
    const float bypass = hostBypassed ? 1.0f : readFiniteParameter (ReadParameter::bypass);

    const float outputGain = pelmar::decibelsToLevel (output);
    const int delaySamples = juce::roundToInt (static_cast<double> (delay) * currentSampleRate / 1000.0);
    const float releaseSeconds = pelmar::releaseSecondsForMode (juce::roundToInt (release));
    const int sourceIndex = juce::roundToInt (source);
    const bool listenOn = listen > 0.5f;
    const bool bypassOn = bypass > 0.5f;

    const pelmar::GainPathSettings settings { threshold, range, ducking > 0.5f, bypassOn };

    // A disabled sidechain bus yields a view without channels; an External source then
    // falls back to the main input.
    juce::AudioBuffer<float> sidechain = getBusCount (true) > 1 ? getBusBuffer (buffer, true, 1) : juce::AudioBuffer<float>();
    const bool externalDetector = sourceIndex >= 1 && sidechain.getNumChannels() > 0;
    const juce::AudioBuffer<float>& detector = externalDetector ? sidechain : mainIn;
    const int nDet = std::min (detector.getNumChannels(), pelmar::sidechainChannelSlots);

    // A sample that is not finite reads as silence before the detector, the delay lines or
    // the output see it, in every mode.
    brask::silenceNonFiniteInput (mainIn.getArrayOfWritePointers(), inCh, n);

    if (externalDetector)
        brask::silenceNonFiniteInput (sidechain.getArrayOfWritePointers(), nDet, n);

    // The designs and coefficients depend on these values alone; blocks that repeat them
    // (nearly all) keep what the last one computed.
    if (! (currentSampleRate == designedRate && highPass == designedHighPass && lowPass == designedLowPass))
    {
        updateSidechainFilters (currentSampleRate, highPass, lowPass);
        designedRate = currentSampleRate;
        designedHighPass = highPass;
        designedLowPass = lowPass;
    }

    if (! (currentSampleRate == gainPathRate && releaseSeconds == gainPathReleaseSeconds))
    {
        gainPathCoefficients = pelmar::makeGainPathCoefficients (currentSampleRate, releaseSeconds);
        gainPathRate = currentSampleRate;
        gainPathReleaseSeconds = releaseSeconds;
    }

    const auto coefficients = gainPathCoefficients;

    const auto routing = bypassOn ? pelmar::OutputRouting::bypass
                                  : (listenOn && nDet >= 1 ? pelmar::OutputRouting::listen : pelmar::OutputRouting::wet);

    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float blockMinimumGainDb = 0.0f;

    if (std::isfinite (smoothedGainDb))
        lastFiniteGainDb = smoothedGainDb;
    pelmar::DetectorState detectorState { { &highPassA, &highPassB, &lowPassA, &lowPassB },
                                          detectorEnvelope, smoothedGainDb, blockMinimumGainDb };
    pelmar::DetectorChunk chunk;

    // The block runs in chunks: first the detector over every sample of the chunk, then
    // each channel's audio. All detector samples of a chunk are thus read before any
    // output sample of it is written, which matters because with the Internal source the
    // detector and the output share channels.
    for (int start = 0; start < n; start += pelmar::kernelChunkLength)
    {
        const int m = std::min (pelmar::kernelChunkLength, n - start);

        pelmar::runDetectorKernel (detectorState, detector.getArrayOfReadPointers(), nDet, start, m, settings, coefficients,
                                   outputGain, routing == pelmar::OutputRouting::listen, chunk);

        for (int k = 0; k < procCh; ++k)
        {
            // A channel without a line (none allocated yet, or more channels than lines)
            // passes through undelayed. A mono sidechain feeds every channel's listen.
            const bool hasLine = k < static_cast<int> (delayLines.size()) && ! delayLines[static_cast<size_t> (k)].empty();
            pelmar::ChannelState channel { hasLine ? delayLines[static_cast<size_t> (k)].data() : nullptr,
                                           delayLength, delayWriteIndex, delaySamples, inputPeak, outputPeak };

            pelmar::runChannelKernel (routing, channel, mainIn.getReadPointer (k) + start, mainOut.getWritePointer (k) + start,
                                      chunk.wetGains, chunk.filtered[std::min (k, std::max (nDet - 1, 0))], m);
        }

        // The delay lines are written in every mode, so leaving bypass or listen resumes
        // with a filled history.
        delayWriteIndex = static_cast<int> ((static_cast<juce::int64> (delayWriteIndex) + m) % delayLength);
    }

    for (int channel = procCh; channel < outCh; ++channel)
        mainOut.clear (channel, 0, n);

    // Channels beyond the main output (the sidechain's) carry nothing out.
    for (int channel = outCh; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);

    // Input that passed the scan keeps every value here finite. Should one still go astray,
    // what it spoils must not outlive the block. The peaks (which see NaN and infinity) and
    // a sum over the detector's state find it; ordinary blocks pay nothing more.
    const float detectorSum = detectorEnvelope + smoothedGainDb + stateSum (highPassA) + stateSum (highPassB)
                            + stateSum (lowPassA) + stateSum (lowPassB);

    if (! std::isfinite (inputPeak + outputPeak + detectorSum))
    {
        repairNonFiniteState (mainOut, procCh, ! std::isfinite (inputPeak), routing != pelmar::OutputRouting::bypass, outputPeak);
        mendedBlocks.fetch_add (1, std::memory_order_relaxed);
    }

    updateLevelMeters (inputPeak, outputPeak, blockMinimumGainDb);
}

float NewProjectAudioProcessor::readFiniteParameter (ReadParameter which) noexcept
{
    const float value = readParameterValue (which);

    if (std::isfinite (value))
        lastFiniteValues[which] = value;

    return lastFiniteValues[which];
}

void NewProjectAudioProcessor::repairNonFiniteState (juce::AudioBuffer<float>& mainOut, int channels, bool inputNotFinite,
                                                     bool silenceOutput, float& outputPeak) noexcept
{
    if (! std::isfinite (detectorEnvelope))
        detectorEnvelope = 0.0f;

    // The gain goes back to its last finite value: 0 dB would be a burst wherever the
    // expander was closed or ducking.
    if (! std::isfinite (smoothedGainDb))
        smoothedGainDb = lastFiniteGainDb;

    for (auto* section : { &highPassA, &highPassB, &lowPassA, &lowPassB })
    {
        zeroNonFinite (section->state1, pelmar::sidechainChannelSlots);
        zeroNonFinite (section->state2, pelmar::sidechainChannelSlots);
    }

    // The bad samples went into the delay lines too: they would come out up to 20 ms later.
    if (inputNotFinite)
        for (auto& line : delayLines)
            zeroNonFinite (line.data(), static_cast<int> (line.size()));

    if (silenceOutput)
    {
        outputPeak = 0.0f;

        for (int c = 0; c < channels; ++c)
        {
            float* y = mainOut.getWritePointer (c);
            zeroNonFinite (y, mainOut.getNumSamples());

            for (int i = 0; i < mainOut.getNumSamples(); ++i)
                outputPeak = std::max (outputPeak, std::abs (y[i]));
        }
    }
}

float NewProjectAudioProcessor::readParameterValue (ReadParameter which) const noexcept
{
    if (const auto* value = rawValues[which])
        return value->load();

    return 0.0f;
}

void NewProjectAudioProcessor::updateSidechainFilters (double sampleRate, float highPassHz, float lowPassHz) noexcept
{
    const auto cutoffs = pelmar::limitSidechainCutoffs (sampleRate, highPassHz, lowPassHz);
    const double rate = sampleRate < 1000.0 ? 1000.0 : sampleRate;

    pelmar::designHighPass (highPassA, rate, cutoffs.highPassHz);
    pelmar::designHighPass (highPassB, rate, cutoffs.highPassHz);
    pelmar::designLowPass (lowPassA, rate, cutoffs.lowPassHz);
    pelmar::designLowPass (lowPassB, rate, cutoffs.lowPassHz);
}

void NewProjectAudioProcessor::resetSidechainFilters() noexcept
{
    pelmar::resetBiquad (highPassA);
    pelmar::resetBiquad (highPassB);
    pelmar::resetBiquad (lowPassA);
    pelmar::resetBiquad (lowPassB);
}

void NewProjectAudioProcessor::allocateDelayLines()
{
    delayLength = std::max (1, juce::roundToInt (currentSampleRate * maximumDelayMilliseconds / 1000.0) + delayLineHeadroomSamples);
    delayWriteIndex = 0;

    // The sidechain's channels count too when that bus is active, so a later layout with
    // fewer channels never runs out of lines.
    const auto lineCount = static_cast<size_t> (std::max (getTotalNumInputChannels(), 2));
    delayLines.assign (lineCount, std::vector<float> (static_cast<size_t> (delayLength), 0.0f));
}

float NewProjectAudioProcessor::processDelaySample (int channel, float x, int delaySamples) noexcept
{
    if (channel < 0 || channel >= static_cast<int> (delayLines.size()))
        return x;

    auto& line = delayLines[static_cast<size_t> (channel)];

    if (line.empty())
        return x;

    line[static_cast<size_t> (delayWriteIndex)] = x;

    if (delaySamples < 1)
        return x;

    const int d = std::min (delayLength - 1, delaySamples);
    int readIndex = delayWriteIndex - d;

    while (readIndex < 0)
        readIndex += delayLength;

    return line[static_cast<size_t> (readIndex)];
}

void NewProjectAudioProcessor::smoothMeterValue (std::atomic<float>& meter, float x) noexcept
{
    // Meters rise quickly and fall slowly; the audio thread is the only writer, so the
    // load and the store need not be one atomic step.
    const float old = meter.load();
    const float c = x > old ? 0.35f : 0.86f;
    meter.store ((1.0f - c) * x + c * old);
}

void NewProjectAudioProcessor::updateLevelMeters (float inputPeak, float outputPeak, float blockMinimumGainDb) noexcept
{
    // A peak that is not finite (a bad sample passed through in bypass) has no reading; the
    // meter holds rather than stick at infinity.
    if (std::isfinite (inputPeak))
        smoothMeterValue (inputLevelDb, pelmar::levelToDecibels (inputPeak));

    if (std::isfinite (outputPeak))
        smoothMeterValue (outputLevelDb, pelmar::levelToDecibels (outputPeak));
    smoothMeterValue (gainReductionDb, blockMinimumGainDb < -80.0f ? -80.0f : std::min (blockMinimumGainDb, 0.0f));
}

juce::AudioProcessorEditor* NewProjectAudioProcessor::createEditor()
{
    return new NewProjectAudioProcessorEditor (*this);
}

void NewProjectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    brask::saveStateBlock (parameters, destData, [this] (juce::ValueTree& copy) { writeEditorSize (copy); });
}

void NewProjectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    brask::restoreStateBlock (parameters, data, sizeInBytes, [this] (juce::ValueTree& tree) { takeEditorSize (tree); });
}

NewProjectAudioProcessor::EditorSize NewProjectAudioProcessor::getEditorSize() const noexcept
{
    const auto packed = editorSize.load();
    const auto side = [] (std::uint32_t bits) -> std::optional<int> {
        const auto value = static_cast<std::int32_t> (bits);
        return value == absentSide ? std::nullopt : std::optional<int> (value);
    };

    return { side (static_cast<std::uint32_t> (packed >> 32)), side (static_cast<std::uint32_t> (packed)) };
}

void NewProjectAudioProcessor::setEditorSize (int width, int height) noexcept
{
    editorSize.store (packEditorSize (std::max (width, absentSide + 1), std::max (height, absentSide + 1)));
}

void NewProjectAudioProcessor::writeEditorSize (juce::ValueTree& savedCopy) const
{
    const auto size = getEditorSize();

    if (size.width.has_value())
        savedCopy.setProperty (pelmar::editorWidth, *size.width, nullptr);

    if (size.height.has_value())
        savedCopy.setProperty (pelmar::editorHeight, *size.height, nullptr);
}

void NewProjectAudioProcessor::takeEditorSize (juce::ValueTree& restored)
{
    // A side reads as the editor always read it, as an int (text that is no number as 0);
    // one that reads as the lowest int, which no window has, counts as the next one up,
    // just as invalid a size.
    const auto side = [&restored] (const juce::Identifier& name) {
        if (! restored.hasProperty (name))
            return absentSide;

        const int value = restored.getProperty (name);
        restored.removeProperty (name, nullptr);
        return std::max (value, absentSide + 1);
    };

    const auto width = side (pelmar::editorWidth);
    const auto height = side (pelmar::editorHeight);
    editorSize.store (packEditorSize (width, height));
}

bool NewProjectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOut = layouts.getMainOutputChannelSet();

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    if (layouts.getMainInputChannelSet() != mainOut)
        return false;

    if (layouts.inputBuses.size() < 2)
        return true;

    const auto sidechain = layouts.getChannelSet (true, 1);
    return sidechain.size() == 0 || sidechain == juce::AudioChannelSet::mono()
        || sidechain == juce::AudioChannelSet::stereo();
}

// The name the shared juce_gui_basics gives accessibility clients, set while the module
// loads.
[[maybe_unused]] static const bool pluginNamed = (brask::pluginName = JucePlugin_Name, true);

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NewProjectAudioProcessor();
}
