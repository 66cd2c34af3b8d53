#pragma once

#include "ProgramMaterial.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Reference outputs: short recordings of what a processor produced in one regime, kept as
// fixture files, so that reworking an engine (for speed, say) can be checked against what
// it computed before, sample by sample, without keeping a second copy of the engine.
//
// A fixture holds the last `recordedFrames` frames of the output, interleaved, as raw
// little-endian 32-bit floats. Setting BRASK_RECORD_REFERENCE=1 in the environment makes
// the tests write their fixtures instead of comparing (and skip), which is only ever done
// from an engine whose output is known to be right.
namespace brask::reference
{
inline constexpr int recordedFrames = 2048;

// Largest difference allowed between the current output and the recording.
inline constexpr float tolerance = 1.0e-5f;

struct Case
{
    std::string name;
    std::function<void (juce::AudioProcessor&)> configure;

    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;

    // A sidechain bus with as many channels as the main bus, fed with a burst train.
    bool sidechain = false;

    // Half a second of programme at `prerollPeak` brings the processor into its regime;
    // the recorded frames follow at `peak` (0 = silence).
    double prerollSeconds = 0.5;
    float prerollPeak = 1.0f;
    float peak = 1.0f;

    // Called before every block with the block's index, for parameter automation.
    std::function<void (juce::AudioProcessor&, int)> automate;
};

// Test names print the case's name rather than its bytes.
inline void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

// Sets a parameter to a value in its own units (a choice takes its index).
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

    ADD_FAILURE() << "no parameter " << id;
}

// Runs the case through a fresh processor, the way a host does, and returns the recorded
// frames of the main output, interleaved.
inline std::vector<float> render (std::unique_ptr<juce::AudioProcessor> processor, const Case& c)
{
    const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.inputBuses.add (c.sidechain ? set : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (set);
    EXPECT_TRUE (processor->setBusesLayout (layout)) << c.name;

    processor->setRateAndBufferSizeDetails (c.sampleRate, c.blockSize);
    processor->prepareToPlay (c.sampleRate, c.blockSize);
    c.configure (*processor);

    const int preroll = static_cast<int> (c.prerollSeconds * c.sampleRate);
    const int total = preroll + recordedFrames;

    std::vector<std::vector<float>> input;
    for (int ch = 0; ch < c.channels; ++ch)
    {
        auto samples = material::programme (c.sampleRate, total, ch);
        for (int i = 0; i < total; ++i)
            samples[static_cast<size_t> (i)] *= i < preroll ? c.prerollPeak : c.peak;
        input.push_back (std::move (samples));
    }

    if (c.sidechain)
        for (int ch = 0; ch < c.channels; ++ch)
            input.push_back (material::burstTrain (c.sampleRate, total, ch == 0 ? 1.0f : 0.7f));

    const int bufferChannels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (bufferChannels, c.blockSize);
    juce::MidiBuffer midi;
    std::vector<float> output;
    output.reserve (static_cast<size_t> (recordedFrames * c.channels));

    for (int start = 0, block = 0; start < total; start += c.blockSize, ++block)
    {
        const int n = std::min (c.blockSize, total - start);
        buffer.setSize (bufferChannels, n, false, false, true);
        buffer.clear();

        for (size_t ch = 0; ch < input.size(); ++ch)
            buffer.copyFrom (static_cast<int> (ch), 0, input[ch].data() + start, n);

        if (c.automate)
            c.automate (*processor, block);

        processor->processBlock (buffer, midi);

        for (int i = std::max (preroll - start, 0); i < n; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                output.push_back (buffer.getSample (ch, i));
    }

    processor->releaseResources();
    return output;
}

inline bool recording()
{
    const char* flag = std::getenv ("BRASK_RECORD_REFERENCE");
    return flag != nullptr && std::string (flag) == "1";
}

// Compares the case's output with its fixture in `directory`, or records the fixture.
inline void checkAgainstRecording (const std::string& directory, const Case& c, std::unique_ptr<juce::AudioProcessor> processor)
{
    const auto output = render (std::move (processor), c);
    const auto path = directory + "/" + c.name + ".f32";

    if (recording())
    {
        std::ofstream file (path, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (output.data()), static_cast<std::streamsize> (output.size() * sizeof (float)));
        ASSERT_TRUE (file.good()) << "cannot write " << path;
        GTEST_SKIP() << "recorded " << path;
    }

    std::ifstream file (path, std::ios::binary);
    ASSERT_TRUE (file.good()) << "missing fixture " << path;
    std::vector<float> expected (output.size());
    file.read (reinterpret_cast<char*> (expected.data()), static_cast<std::streamsize> (expected.size() * sizeof (float)));
    ASSERT_EQ (file.gcount(), static_cast<std::streamsize> (expected.size() * sizeof (float))) << "short fixture " << path;

    float worst = 0.0f;
    size_t worstIndex = 0;
    for (size_t i = 0; i < output.size(); ++i)
    {
        float difference = std::abs (output[i] - expected[i]);
        if (std::isnan (difference))
            difference = std::numeric_limits<float>::infinity();

        if (difference > worst)
        {
            worst = difference;
            worstIndex = i;
        }
    }

    EXPECT_LE (worst, tolerance) << c.name << ": frame " << worstIndex / static_cast<size_t> (c.channels)
                                 << ", channel " << worstIndex % static_cast<size_t> (c.channels)
                                 << ": got " << output[worstIndex] << ", recorded " << expected[worstIndex];

    // The recordings are of a processor at work: a silent output would make the check void.
    const float loudest = std::abs (*std::max_element (expected.begin(), expected.end(),
                                                       [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    if (c.peak > 0.0f)
        EXPECT_GT (loudest, 0.01f) << c.name << ": the recording is (nearly) silent";
}
} // namespace brask::reference
