#pragma once

#include "engine/PelmarAudioProcessor.h"

#include <vector>

// Reads and drives the processor's private signal-processing state for the tests.
struct PelmarProcessorProbe
{
    NewProjectAudioProcessor& p;

    int delayLength() const { return p.delayLength; }
    size_t delayLineCount() const { return p.delayLines.size(); }
    float detectorEnvelope() const { return p.detectorEnvelope; }
    float smoothedGainDb() const { return p.smoothedGainDb; }
    void setSmoothedGainDb (float value) { p.smoothedGainDb = value; }
    double sampleRate() const { return p.currentSampleRate; }

    const pelmar::SidechainBiquad& section (int index) const
    {
        const pelmar::SidechainBiquad* sections[] = { &p.highPassA, &p.highPassB, &p.lowPassA, &p.lowPassB };
        return *sections[index];
    }

    // One sample of one delay line, advancing the shared write position as a block does.
    float delaySample (int channel, float x, int delaySamples)
    {
        const float y = p.processDelaySample (channel, x, delaySamples);

        if (++p.delayWriteIndex >= p.delayLength)
            p.delayWriteIndex = 0;

        return y;
    }
};

namespace pelmar_test
{
// Sets a parameter of the processor to a value in its own units.
inline void setParameter (NewProjectAudioProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Channel-major test signal: channels x samples.
using Signal = std::vector<std::vector<float>>;

// Runs a signal through the processor in blocks. `input` holds every channel of the
// process buffer (main input, then the sidechain when its bus is enabled); the result
// holds the buffer after processing, all channels.
inline Signal processInBlocks (NewProjectAudioProcessor& p, const Signal& input, int blockSize)
{
    const int channels = static_cast<int> (input.size());
    const int length = channels > 0 ? static_cast<int> (input[0].size()) : 0;
    Signal result (input.size(), std::vector<float> (static_cast<size_t> (length)));
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        buffer.setSize (channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, input[static_cast<size_t> (c)].data() + start, n);

        p.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, result[static_cast<size_t> (c)].begin() + start);
    }

    return result;
}

// A deterministic pseudo-random signal in -amplitude..amplitude.
inline std::vector<float> noise (int length, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    std::vector<float> samples (static_cast<size_t> (length));

    for (auto& s : samples)
        s = amplitude * (2.0f * random.nextFloat() - 1.0f);

    return samples;
}
} // namespace pelmar_test
