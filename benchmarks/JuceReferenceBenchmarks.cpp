// Cost per frame of juce::dsp::Compressor and juce::dsp::NoiseGate on the same programme,
// formats and block sizes as the plug-in benchmarks: the yardsticks the report divides by.
//
// Both are set so that their gain computer (a power function) runs on every sample, which
// is their costliest and their usual working case: the compressor's threshold sits below
// the programme, the gate's above it.

#include "BenchmarkFormats.h"

#include <juce_dsp/juce_dsp.h>

namespace
{
using brask::bench::Format;
using brask::bench::Source;

template <typename Processor>
void runReference (benchmark::State& state, const Format& format, Processor& processor)
{
    processor.prepare ({ format.sampleRate, static_cast<juce::uint32> (format.blockSize), static_cast<juce::uint32> (format.channels) });

    juce::AudioBuffer<float> buffer (format.channels, format.blockSize);
    auto source = Source::make (format, format.channels, 2.0, 1.0f);

    const auto processOneBlock = [&]
    {
        source.copyNext (buffer.getArrayOfWritePointers(), format.blockSize);

        // A plug-in's processBlock runs with denormals flushed; so does the reference.
        const juce::ScopedNoDenormals noDenormals;
        juce::dsp::AudioBlock<float> block (buffer);
        processor.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    for (int b = static_cast<int> (format.sampleRate * 0.5) / format.blockSize; b > 0; --b)
        processOneBlock();

    for (auto _ : state)
        processOneBlock();

    brask::bench::reportFrames (state, format.blockSize);
}

const bool registered = []
{
    for (const auto& format : brask::bench::allFormats())
    {
        const auto name = brask::bench::formatName (format);

        benchmark::RegisterBenchmark (("juce/compressor/" + name).c_str(), [format] (benchmark::State& state)
        {
            juce::dsp::Compressor<float> compressor;
            compressor.setThreshold (-30.0f);
            compressor.setRatio (4.0f);
            compressor.setAttack (1.0f);
            compressor.setRelease (100.0f);
            runReference (state, format, compressor);
        })->Unit (benchmark::kMicrosecond);

        benchmark::RegisterBenchmark (("juce/noisegate/" + name).c_str(), [format] (benchmark::State& state)
        {
            juce::dsp::NoiseGate<float> gate;
            gate.setThreshold (0.0f);
            gate.setRatio (10.0f);
            gate.setAttack (1.0f);
            gate.setRelease (100.0f);
            runReference (state, format, gate);
        })->Unit (benchmark::kMicrosecond);
    }

    return true;
}();
} // namespace
