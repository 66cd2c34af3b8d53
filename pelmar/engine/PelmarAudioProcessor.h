#pragma once

#include "ExpanderGainPath.h"
#include "SidechainBiquad.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "../../common/BraskRealtime.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// The expander's processor: buses, the parameter tree and state, the detector's filter
// bank, the gain path, the alignment delay and the three meters the editor polls.
class NewProjectAudioProcessor : public juce::AudioProcessor
{
public:
    NewProjectAudioProcessor();
    ~NewProjectAudioProcessor() override = default;

    const juce::String getName() const override { return "Pelmar Demo"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) BRASK_NONBLOCKING override;

    // The host's own bypass (JUCE calls this instead of processBlock while it is on): the
    // block runs as with the bypass parameter on, so the delay lines keep being fed, the
    // detector keeps following, the gain recovers to 0 dB and the meters keep moving;
    // releasing the host's bypass then plays no audio from before it.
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

    // The editor's window size as it was last resized, for the next editor to open at; it
    // is saved with the state and restored from it (the root attributes "editorWidth" and
    // "editorHeight" of the block). A side is absent until an editor or a restored block
    // sets it; a block without it makes it absent again. Both calls are safe from any
    // thread: the pair is one lock-free atomic word, so it is never read half old, half new.
    struct EditorSize
    {
        std::optional<int> width, height;
    };

    EditorSize getEditorSize() const noexcept;
    void setEditorSize (int width, int height) noexcept;

    // How many blocks had the detector, the gain or the output mended because a value went
    // astray (see processWith); 0 for any input, since the input scan keeps every memory
    // finite.
    int getMendedBlockCount() const noexcept { return mendedBlocks.load (std::memory_order_relaxed); }

    juce::AudioProcessorValueTreeState parameters;

private:
    // Lets the engine tests look at the signal-processing state.
    friend struct PelmarProcessorProbe;

    void processWith (juce::AudioBuffer<float>& buffer, bool hostBypassed) noexcept;

    // The editor size moves between the atomic word and a state tree's root attributes:
    // written into the copy being saved, taken out of the tree being restored, so the live
    // parameter tree never holds it.
    void writeEditorSize (juce::ValueTree& savedCopy) const;
    void takeEditorSize (juce::ValueTree& restored);

    // Width in the high half, height in the low half, each as the bits of an int; the
    // lowest int marks an absent side.
    static constexpr std::int32_t absentSide = std::numeric_limits<std::int32_t>::min();
    static constexpr std::uint64_t packEditorSize (std::int32_t width, std::int32_t height) noexcept
    {
        return (static_cast<std::uint64_t> (static_cast<std::uint32_t> (width)) << 32)
             | static_cast<std::uint32_t> (height);
    }

    std::atomic<std::uint64_t> editorSize { packEditorSize (absentSide, absentSide) };
    static_assert (std::atomic<std::uint64_t>::is_always_lock_free);

    // The parameters the block reads, in this order; a raw value that is not finite (a
    // host's automation can send NaN) reads as the last finite one, the default at first.
    // Their raw values are found by ID once, when the processor is made; one the tree does
    // not have reads as 0.
    enum ReadParameter { threshold, range, output, highPass, lowPass, delay, release, source, ducking, listen, bypass,
                         numReadParameters };
    float readParameterValue (ReadParameter which) const noexcept;
    float readFiniteParameter (ReadParameter which) noexcept;
    std::atomic<float>* rawValues[numReadParameters] {};
    float lastFiniteValues[numReadParameters] {};

    // After a block whose state or output met a value that is not finite: puts the gain
    // back to its last finite value, the detector's other memories at rest, and silences
    // what it spoiled of the output (not in bypass, whose output is the input itself).
    void repairNonFiniteState (juce::AudioBuffer<float>& mainOut, int channels, bool inputNotFinite, bool silenceOutput,
                               float& outputPeak) noexcept;

    void updateSidechainFilters (double sampleRate, float highPassHz, float lowPassHz) noexcept;
    void resetSidechainFilters() noexcept;

    void allocateDelayLines();
    float processDelaySample (int channel, float x, int delaySamples) noexcept;

    static void smoothMeterValue (std::atomic<float>& meter, float x) noexcept;
    void updateLevelMeters (float inputPeak, float outputPeak, float blockMinimumGainDb) noexcept;

    double currentSampleRate = 44100.0;
    int delayWriteIndex = 0;
    int delayLength = 1;
    std::vector<std::vector<float>> delayLines;
    pelmar::SidechainBiquad highPassA;
    pelmar::SidechainBiquad highPassB;
    pelmar::SidechainBiquad lowPassA;
    pelmar::SidechainBiquad lowPassB;
    float detectorEnvelope = 0.0f;
    float smoothedGainDb = 0.0f;
    float lastFiniteGainDb = 0.0f; // smoothedGainDb as the last block began with it finite
    std::atomic<int> mendedBlocks { 0 };

    // What the filter sections and the gain path coefficients were last computed from.
    double designedRate = -1.0;
    float designedHighPass = 0.0f;
    float designedLowPass = 0.0f;
    double gainPathRate = -1.0;
    float gainPathReleaseSeconds = 0.0f;
    pelmar::GainPathCoefficients gainPathCoefficients;

public:
    // Meters, written once at the end of every block on the audio thread and read by the
    // editor without a lock: input and output peak level in dB (-100 upwards) and the
    // applied expander gain in dB (-80 to 0, 0 meaning no reduction).
    std::atomic<float> inputLevelDb { -100.0f };
    std::atomic<float> outputLevelDb { -100.0f };
    std::atomic<float> gainReductionDb { 0.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewProjectAudioProcessor)
};
