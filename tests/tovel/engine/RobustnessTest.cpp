// No setting and no input of the kinds a host sends may make the plug-in put out NaN,
// infinity or a subnormal number, at any supported rate or layout.

#include "EngineTestSignals.h"

#include "ProcessorTestHelpers.h"
#include "engine/TovelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace tovel::testing;

namespace
{
// Pairs a signal with the label printed when a block fails.
struct NamedSignal
{
    const char* name;
    Signal signal;
};

// Index of the first sample that is not a normal finite number or zero, or -1.
int firstBadSample (const juce::AudioBuffer<float>& buffer, int channels)
{
    // Returns only the sample index, not the channel. NaN, infinity and subnormals all count as
    // bad, while an exact zero passes.
    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample (c, i);
            const int kind = std::fpclassify (v);
            if (kind != FP_NORMAL && kind != FP_ZERO)
                return i;
        }
    }

    return -1;
}
} // namespace

TEST (TovelRobustness, EverySettingAndSignalGivesFiniteNormalOutput)
{
    constexpr int blockSize = 1024;

    // Raw values: the knob choices hold their index ("Min" 0, "0" 1 ... "100" 101, "Max" 102).
    const float peaks[] = { 0.0f, 21.0f, 46.0f, 102.0f };
    // Raw index 1 is knob value 0 and 102 is "Max"; the arrays mix both ends of the range with
    // values in between.
    const float gains[] = { 1.0f, 4.0f, 5.0f, 36.0f, 61.0f, 102.0f };
    const float emphases[] = { 0.0f, 100.0f };
    const float mixes[] = { 0.0f, 37.0f, 100.0f };

    // Each rate and channel count gets a fresh processor, whose state then carries through every
    // setting and signal below.
    for (const double rate : { 22050.0, 32000.0, 44100.0, 96000.0 })
    {
        for (const int channels : { 1, 2 })
        {
            // The high sine at 0.45 of the rate stays below Nyquist at every rate; amplitude 4 is
            // about +12 dBFS (20 log10 4 ≈ 12.04).
            const NamedSignal signals[] = {
                { "noise", noise (1.0f) },
                { "50 Hz sine", sine (50.0, 0.9f) },
                { "1 kHz sine", sine (1000.0, 0.9f) },
                { "high sine", sine (0.45 * rate, 0.9f) },
                { "impulses", impulses (1.0f, 300) },
                { "silence", silence() },
                { "DC", dc (0.7f) },
                { "+12 dBFS sine", sine (1000.0, 4.0f) },
                { "+12 dBFS noise", noise (4.0f, 777u) },
            };

            TovelAudioProcessor p;
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            // The second input bus is disabled, so these runs have no sidechain.
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (channels));
            ASSERT_TRUE (p.setBusesLayout (layout));
            p.prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> buffer (channels, blockSize);
            juce::MidiBuffer midi;
            // A running sample index, advanced by every block, so each signal carries on from
            // where the previous block left off instead of restarting at zero.
            int position = 0;

            // 2 × 4 × 6 × 2 × 3 = 288 settings, each followed by all 9 signals: 2592 blocks per
            // rate and layout, with no reset in between.
            for (const bool limit : { false, true })
            for (const float peak : peaks)
            for (const float gain : gains)
            for (const float emphasis : emphases)
            for (const float mix : mixes)
            {
                setRaw (p, "comp_limit", limit ? 1.0f : 0.0f);
                setRaw (p, "peak_reduct", peak);
                setRaw (p, "gain", gain);
                setRaw (p, "emphasis", emphasis);
                setRaw (p, "mix", mix);

                for (const auto& s : signals)
                {
                    // Every channel gets the same signal.
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            buffer.setSample (c, i, s.signal (position + i, rate));
                    position += blockSize;

                    p.processBlock (buffer, midi);

                    const int bad = firstBadSample (buffer, channels);
                    // The meter pair must stay finite as well as the audio.
                    const auto meters = p.getMeterValues();
                    if (bad >= 0 || ! std::isfinite (meters.first) || ! std::isfinite (meters.second))
                    {
                        std::ostringstream where;
                        where << rate << " Hz, " << channels << " ch, " << (limit ? "Limit" : "Comp") << " peak " << peak
                              << " gain " << gain << " emphasis " << emphasis << " mix " << mix << ", " << s.name << ", sample " << bad;
                        // FAIL ends the test at the first bad block and reports rate, layout,
                        // settings, signal and sample index.
                        FAIL() << where.str();
                    }
                }
            }

            // Long silence after loud program: the decaying filters must not leave subnormals.
            for (int i = 0; i < static_cast<int> (rate * 20.0) / blockSize; ++i)
            {
                // About 20 seconds of zero blocks (861 at 44100 Hz), under the last settings of
                // the loops: limit, peak 102, gain 102, emphasis 100, mix 100. The buffer is
                // cleared each time because processing writes its output into it.
                buffer.clear();
                p.processBlock (buffer, midi);
                // ASSERT stops at the first block that holds a bad sample.
                ASSERT_EQ (firstBadSample (buffer, channels), -1) << rate << " Hz, decay block " << i;
            }
        }
    }
}
