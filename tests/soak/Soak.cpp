// A long run of one plug-in at 48 kHz: stereo with a stereo sidechain, blocks of random
// size, every parameter set at random before every block and the input switching between
// the test signals at random levels. Every output sample is checked for NaN, infinity and
// subnormals. Every ten seconds the parameters go back to their defaults for two seconds
// of noise; the output must then be alive (moving, and within range of what a fresh
// instance gives for the same input), which catches a state stuck at silence, at a
// constant or at a runaway level.
//
// Usage: <soak> [--minutes N]   (default 1)

#include "support/HostileAudio.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace brask::testing;

constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 1024;
constexpr int segmentSeconds = 10;
constexpr int probeSeconds = 2;
constexpr float probeLevel = 0.25f; // -12 dBFS

struct Instance
{
    std::unique_ptr<juce::AudioProcessor> processor { createPluginFilter() };
    juce::AudioBuffer<float> buffer { 4, maxBlockSize };
    juce::MidiBuffer midi;

    Instance()
    {
        if (! processor->setBusesLayout (Layout { 2, 2 }.toBuses()))
            throw std::runtime_error ("stereo with a stereo sidechain refused");

        processor->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
        processor->prepareToPlay (sampleRate, maxBlockSize);
    }

    juce::AudioBuffer<float> block (int numSamples)
    {
        return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 4, numSamples);
    }
};

// Runs two seconds of -12 dBFS noise at default parameters through an instance and returns
// the RMS of the last second per output channel, or -1 when the output stood still there.
std::pair<double, double> probe (Instance& instance, juce::Random& noise, OutputScan& scan)
{
    setAll (*instance.processor, Setting::defaults);

    double sum[2] {};
    float lowest[2] { 1e30f, 1e30f }, highest[2] { -1e30f, -1e30f };
    const int total = probeSeconds * static_cast<int> (sampleRate);
    const int measureFrom = total - static_cast<int> (sampleRate);

    for (int done = 0; done < total; done += 512)
    {
        auto buffer = instance.block (512);

        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 4; ++ch)
                buffer.setSample (ch, i, probeLevel * (noise.nextFloat() * 2.0f - 1.0f));

        instance.processor->processBlock (buffer, instance.midi);
        scan.scan (buffer, 2, 512, "probe");

        if (done >= measureFrom)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < 512; ++i)
                {
                    const auto v = buffer.getSample (ch, i);
                    sum[ch] += static_cast<double> (v) * v;
                    lowest[ch] = std::min (lowest[ch], v);
                    highest[ch] = std::max (highest[ch], v);
                }
            }
        }
    }

    const auto rms = [&] (int ch) {
        return highest[ch] - lowest[ch] < 1.0e-6f ? -1.0 : std::sqrt (sum[ch] / sampleRate);
    };
    return { rms (0), rms (1) };
}

double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-12)); }
} // namespace

int main (int argc, char** argv)
{
    double minutes = 1.0;

    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--minutes") == 0 && i + 1 < argc)
            minutes = std::atof (argv[++i]);

    Instance reference;
    juce::Random referenceNoise (77);
    OutputScan scan;
    const auto expected = probe (reference, referenceNoise, scan);

    Instance soaked;
    juce::Random random (2024), probeNoise (77);
    SignalSource mainSource (3), sidechainSource (4);

    const auto totalSamples = static_cast<juce::int64> (minutes * 60.0 * sampleRate);
    const auto automatedPerSegment = static_cast<juce::int64> ((segmentSeconds - probeSeconds) * sampleRate);
    juce::int64 done = 0, blocks = 0;
    int probes = 0, failedProbes = 0;
    float peak = 0.0f;

    auto signal = Signal::noise, sidechainSignal = Signal::sine;
    float gain = 1.0f, sidechainGain = 1.0f;
    juce::int64 nextSignalChange = 0;

    while (done < totalSamples)
    {
        juce::int64 segmentDone = 0;

        while (segmentDone < automatedPerSegment && done < totalSamples)
        {
            if (done >= nextSignalChange)
            {
                // A new input every 0.1 to 1 s, from -60 dB to the signal's own level.
                signal = allSignals[static_cast<size_t> (random.nextInt (static_cast<int> (std::size (allSignals))))];
                sidechainSignal = allSignals[static_cast<size_t> (random.nextInt (static_cast<int> (std::size (allSignals))))];
                gain = juce::Decibels::decibelsToGain (-60.0f * random.nextFloat());
                sidechainGain = juce::Decibels::decibelsToGain (-60.0f * random.nextFloat());
                nextSignalChange = done + 4800 + random.nextInt (43200);
            }

            const int numSamples = 1 + random.nextInt (maxBlockSize);
            randomise (*soaked.processor, random);

            auto buffer = soaked.block (numSamples);
            mainSource.fill (buffer, 0, 2, numSamples, signal, sampleRate);
            sidechainSource.fill (buffer, 2, 2, numSamples, sidechainSignal, sampleRate);
            buffer.applyGain (0, 0, numSamples, gain);
            buffer.applyGain (1, 0, numSamples, gain);
            buffer.applyGain (2, 0, numSamples, sidechainGain);
            buffer.applyGain (3, 0, numSamples, sidechainGain);

            soaked.processor->processBlock (buffer, soaked.midi);

            if (scan.bad == 0)
                scan.scan (buffer, 2, numSamples, "at " + std::to_string (static_cast<double> (done) / sampleRate) + " s");

            peak = std::max (peak, buffer.getMagnitude (0, 0, numSamples));
            peak = std::max (peak, buffer.getMagnitude (1, 0, numSamples));
            done += numSamples;
            segmentDone += numSamples;
            ++blocks;
        }

        if (done >= totalSamples)
            break;

        const auto got = probe (soaked, probeNoise, scan);
        done += probeSeconds * static_cast<juce::int64> (sampleRate);
        ++probes;

        // A live output sits within 20 dB below and 6 dB above a fresh instance's level:
        // slow release stages may still hold some gain reduction after a loud passage.
        for (const auto [g, e] : { std::pair { got.first, expected.first }, std::pair { got.second, expected.second } })
        {
            if (g < 0.0 || toDb (g) < toDb (e) - 20.0 || toDb (g) > toDb (e) + 6.0)
            {
                if (failedProbes++ == 0)
                    std::printf ("stuck output at %.1f s: probe RMS %s (fresh instance %.1f dBFS)\n",
                                 static_cast<double> (done) / sampleRate,
                                 g < 0.0 ? "constant" : (std::to_string (toDb (g)) + " dBFS").c_str(), toDb (e));
            }
        }
    }

    std::printf ("%s soak: %.1f min of audio at 48 kHz in %lld blocks, %d probes (fresh instance %.1f / %.1f dBFS),"
                 " output peak %.1f dBFS, %d bad samples, %d failed probes\n",
                 soaked.processor->getName().toRawUTF8(), static_cast<double> (done) / sampleRate / 60.0,
                 static_cast<long long> (blocks), probes, toDb (expected.first), toDb (expected.second),
                 toDb (peak), scan.bad, failedProbes);

    if (scan.bad != 0)
        std::printf ("first bad sample: %s\n", scan.firstBad.c_str());

    return scan.bad == 0 && failedProbes == 0 && expected.first > 0.0 && expected.second > 0.0 ? 0 : 1;
}
