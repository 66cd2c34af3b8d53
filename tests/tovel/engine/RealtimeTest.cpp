// processBlock must neither allocate nor lock. This executable counts both (see
// RealtimeCounters.h) around processBlock calls; it therefore runs apart from the other
// engine tests.

#include "ProcessorTestHelpers.h"
#include "engine/TovelAudioProcessor.h"

#include "RealtimeCounters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using brask::testing::countDuring;

using tovel::testing::setRaw;

// Checks the counters before relying on them: a vector of 100 floats must register at least one
// allocation, and a ScopedLock on a CriticalSection at least one lock, so the zero counts expected
// below cannot come from a counter that never fires.
TEST (TovelRealtime, CountersSeeAllocationsAndLocks)
{
    const auto counted = countDuring ([] {
        std::vector<float> v (100);
        juce::CriticalSection section;
        const juce::ScopedLock lock (section);
        juce::ignoreUnused (v);
    });

    EXPECT_GT (counted.allocations, 0);
    EXPECT_GT (counted.locks, 0);
}

TEST (TovelRealtime, ProcessBlockNeitherAllocatesNorLocks)
{
    // Repeats the whole sequence once for each sidechain width (disabled, mono, stereo), each time
    // with a fresh processor.
    for (const int sidechainChannels : { 0, 1, 2 })
    {
        TovelAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        // With zero channels the sidechain bus is still added but disabled, so every layout has
        // two input buses.
        layout.inputBuses.add (sidechainChannels == 0 ? juce::AudioChannelSet::disabled()
                                                      : juce::AudioChannelSet::canonicalChannelSet (sidechainChannels));
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
        // prepareToPlay runs outside countDuring, so it may allocate; only the block calls
        // themselves must count zero.
        p.prepareToPlay (48000.0, 512);

        // Channel count is the main stereo pair plus the sidechain channels, matching the layout's
        // total inputs.
        juce::AudioBuffer<float> buffer (2 + sidechainChannels, 512);
        // Zero samples with the same channels, used after each step to drive the empty-block path.
        juce::AudioBuffer<float> empty (2 + sidechainChannels, 0);
        juce::MidiBuffer midi;

        const auto fill = [&] {
            // Refilled before every block because processing overwrites the buffer in place; the
            // 31 * c offset gives each channel a different phase.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.8f * std::sin (0.07f * static_cast<float> (i + 31 * c)));
        };

        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        struct Step { const char* name; const char* id; float raw; bool hostBypass = false; };
        // Steps run in order on one processor, so each change adds to the ones before it; a null
        // id changes nothing, and hostBypass switches the call to processBlockBypassed.
        const Step steps[] = {
            { "default settings (first block rebuilds the table)", nullptr, 0.0f },
            { "peak reduction moved", "peak_reduct", 90.0f },
            { "mode changed", "comp_limit", 1.0f },
            { "gain, emphasis and mix", "gain", 80.0f },
            { "mix", "mix", 40.0f },
            { "emphasis NaN", "emphasis", nan },
            { "power off", "power", 0.0f },
            { "power on", "power", 1.0f },
            { "host bypass", nullptr, 0.0f, true },
            { "master bypass", "master_bypass", 1.0f },
        };

        for (const auto& step : steps)
        {
            // The parameter is set outside the counted region, so work done by host notification
            // is not charged to processing.
            if (step.id != nullptr)
                setRaw (p, step.id, step.raw);

            for (int block = 0; block < 4; ++block)
            {
                fill();

                // A sample that is not finite sends the block down its repair path.
                if (block == 2)
                    buffer.setSample (0, 100, nan);

                const auto counted = countDuring ([&] {
                    if (step.hostBypass)
                        p.processBlockBypassed (buffer, midi);
                    else
                        p.processBlock (buffer, midi);
                });
                EXPECT_EQ (counted.allocations, 0) << step.name << ", sidechain " << sidechainChannels;
                EXPECT_EQ (counted.locks, 0) << step.name << ", sidechain " << sidechainChannels;
            }

            // The empty block always goes through processBlock, even in the host-bypass step.
            const auto counted = countDuring ([&] { p.processBlock (empty, midi); });
            EXPECT_EQ (counted.allocations + counted.locks, 0) << step.name << ", empty block";
        }
    }
}
