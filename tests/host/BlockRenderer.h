#pragma once

// The one render loop both sides of the audio comparison run: the reference renderer on
// the processor it creates directly, the host tests on the plug-in loaded as VST3. Each
// executable compiles it against its own JUCE.

#include "RenderJob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace brask_host
{
inline juce::AudioChannelSet channelSetFor (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled() : juce::AudioChannelSet::canonicalChannelSet (channels);
}

// Main input and output get the job's main channel count; the sidechain bus (input 1)
// its own count, or is disabled.
inline bool applyLayout (juce::AudioProcessor& processor, const RenderJob& job)
{
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = channelSetFor (job.mainChannels);
    layout.outputBuses.getReference (0) = channelSetFor (job.mainChannels);

    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = channelSetFor (job.sidechainChannels);

    return processor.setBusesLayout (layout);
}

// Runs `input` (main channels, then sidechain channels) through the processor in blocks
// of the job's size and returns the main output channels.
inline Channels renderInBlocks (juce::AudioProcessor& processor, const RenderJob& job, const Channels& input)
{
    const int inputChannels = static_cast<int> (input.size());
    const int bufferChannels = std::max ({ inputChannels, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels() });
    const int length = input.empty() ? 0 : static_cast<int> (input[0].size());

    Channels output (static_cast<size_t> (job.mainChannels), std::vector<float> (static_cast<size_t> (length)));
    juce::AudioBuffer<float> buffer (bufferChannels, job.blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += job.blockSize)
    {
        const int n = std::min (job.blockSize, length - start);
        buffer.setSize (bufferChannels, n, false, false, true);
        buffer.clear();

        for (int c = 0; c < inputChannels; ++c)
            buffer.copyFrom (c, 0, input[static_cast<size_t> (c)].data() + start, n);

        processor.processBlock (buffer, midi);
        midi.clear();

        for (int c = 0; c < job.mainChannels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, output[static_cast<size_t> (c)].begin() + start);
    }

    return output;
}
} // namespace brask_host
