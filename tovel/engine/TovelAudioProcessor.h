#pragma once

#include "OpticalCompressorCore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "../../common/BraskRealtime.h"

#include <atomic>
#include <utility>

// The compressor's processor: buses, the parameter tree, the state block, the compressor
// model and the two meter values the editor shows.
class TovelAudioProcessor : public juce::AudioProcessor
{
public:
    TovelAudioProcessor();
    ~TovelAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) BRASK_NONBLOCKING override;

    // The host's own bypass (JUCE calls this instead of processBlock while it is on) acts
    // as Master Bypass: the output is the input, the meters read as in an inactive block,
    // and the model stands still, so releasing the bypass resumes where it stood.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) BRASK_NONBLOCKING override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 hosts and validators expect every published program to have a name.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Writes the reset state of the meters: no gain reduction, -120 dB output.
    void resetMeters() noexcept;

    // Meter ballistics, once per active block: the block's mean square of the output and
    // its length in samples. The gain reduction comes from the cells the last block ran.
    void updateMeters (float meanSquare, int numSamples) noexcept;

    // (gain reduction dB, output level dB), each read with a relaxed load.
    std::pair<float, float> getMeterValues() const noexcept;

    // The model, read-only, for inspection by tests and tools.
    const tovel::OpticalCompressorCore& getCore() const noexcept { return compressorCore; }

    // The model, for tests that reach into it between or during blocks (its test seam), on
    // the thread that processes.
    tovel::OpticalCompressorCore& getCoreForTesting() noexcept { return compressorCore; }

    // How many blocks had the model or their output mended because a memory went astray
    // (see processWith); 0 for any input, since the input scan keeps every memory finite.
    int getMendedBlockCount() const noexcept { return mendedBlocks.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameters;

private:
    void processWith (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;

    // The parameters the block reads, in this order; a raw value that is not finite (a
    // host's automation can send NaN) reads as the last finite one, the default at first.
    // Their raw values are found by ID once, when the processor is made.
    enum ReadParameter { power, masterBypass, peakReduct, gain, emphasis, mix, compLimit, numReadParameters };
    float readParameter (ReadParameter which) noexcept;
    std::atomic<float>* rawValues[numReadParameters] {};
    float lastFiniteValues[numReadParameters] {};

    tovel::OpticalCompressorCore compressorCore;
    double currentSampleRate = 44100.0;
    float outputMeanSquare = 0.0f;
    float gainReductionSmoothed = 0.0f;

    // Channels the last block ran through the model: 2 for the linked cell, else the
    // channels' own cells. Equal to the prepared count unless the host changed the layout
    // without preparing again.
    int meterChannels = 2;

    std::atomic<int> mendedBlocks { 0 };

    // After a block whose output had samples that went astray, the model's output fades
    // back in over this time; fadeIn applies the part of it that falls into a block and
    // returns the block's new sum of squares.
    static constexpr double fadeInSeconds = 0.01;
    int fadeInLength = 0;
    int fadeInDone = 0;
    double fadeIn (juce::AudioBuffer<float>& buffer, int channels) noexcept;

public:
    // Published meter values, written once per block on the audio thread and read by the
    // editor without a lock. Gain reduction is positive (0 = none); output never below -120.
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> outputLevelDb { -120.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TovelAudioProcessor)
};
