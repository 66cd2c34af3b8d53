// Drives a processor's processBlock over every layout, rate and block size a host may use
// (and blocks longer than announced), with every parameter at its extremes, at its default
// and under random automation every block. In the real-time checking build processBlock is marked nonblocking, so
// RealtimeSanitizer aborts this program on any allocation, lock or blocking call made
// under it; every build checks that the output stays finite and free of subnormals.

#include "support/HostileAudio.h"

#include "../../common/BraskRealtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace brask::testing;

#if defined (BRASK_REALTIME_SANITIZER)
// Shows that the checker is armed in this build: an allocation under the marker the two
// processBlock overrides carry must abort. The call goes through a volatile pointer so
// the optimiser cannot drop it.
void* (*volatile allocate) (size_t) = std::malloc;

void allocatesUnderTheMarker() BRASK_NONBLOCKING
{
    std::free (allocate (64));
}

TEST (RealtimeChecker, AbortsOnAnAllocationUnderTheMarker)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH (allocatesUnderTheMarker(), "RealtimeSanitizer.*malloc");
}
#endif

constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr int blockSizes[] = { 0, 1, 7, 64, 512, 4096 };
constexpr int maxBlockSize = 4096;

// A parameter setting applied once before the first block, or before every block.
struct Plan
{
    std::string name;
    std::function<void (juce::AudioProcessor&, juce::Random&)> apply;
    bool everyBlock = false;
};

std::vector<Plan> makePlans (juce::AudioProcessor& processor)
{
    std::vector<Plan> plans;
    plans.push_back ({ "all at minimum", [] (auto& p, auto&) { setAll (p, Setting::minimum); } });
    plans.push_back ({ "all at default", [] (auto& p, auto&) { setAll (p, Setting::defaults); } });
    plans.push_back ({ "all at maximum", [] (auto& p, auto&) { setAll (p, Setting::maximum); } });

    const auto& parameters = processor.getParameters();

    for (int index = 0; index < parameters.size(); ++index)
    {
        for (const float end : { 0.0f, 1.0f })
        {
            plans.push_back ({ parameterName (*parameters[index]) + (end == 0.0f ? " at minimum" : " at maximum"),
                               [index, end] (juce::AudioProcessor& p, juce::Random&) {
                                   setAll (p, Setting::defaults);
                                   p.getParameters()[index]->setValueNotifyingHost (end);
                               } });
        }
    }

    plans.push_back ({ "random automation every block", [] (auto& p, auto& r) { randomise (p, r); }, true });
    return plans;
}

struct DriverCase
{
    double sampleRate;
    Layout layout;
};

void PrintTo (const DriverCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, " << c.layout.name();
}

class RealtimeDriver : public ::testing::TestWithParam<DriverCase>
{
};

TEST_P (RealtimeDriver, EveryParameterAndBlockSizeKeepsOutputFinite)
{
    const auto [sampleRate, layout] = GetParam();

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_TRUE (processor->setBusesLayout (layout.toBuses())) << layout.name();

    const int numChannels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    const int outputChannels = processor->getTotalNumOutputChannels();
    ASSERT_EQ (numChannels, layout.mainChannels + layout.sidechainChannels);

    juce::AudioBuffer<float> storage (numChannels, maxBlockSize);
    juce::MidiBuffer midi;
    juce::Random random (0x5eed + static_cast<int> (sampleRate) + layout.mainChannels * 10 + layout.sidechainChannels);
    SignalSource mainSource (1), sidechainSource (2);
    OutputScan scan;

    const auto plans = makePlans (*processor);

    for (const int blockSize : blockSizes)
    {
        // A host announces at least one sample per block, also when it then sends none.
        processor->setRateAndBufferSizeDetails (sampleRate, std::max (blockSize, 1));
        processor->prepareToPlay (sampleRate, std::max (blockSize, 1));

        // Enough blocks for a few thousand samples per plan, with a few blocks even at 0
        // and 4096 samples.
        const int numBlocks = blockSize == 0 ? 4 : std::clamp (4096 / blockSize, 3, 512);
        juce::int64 samplesSoFar = 0;

        for (const auto& plan : plans)
        {
            plan.apply (*processor, random);

            // Random automation changes every parameter every block; a few hundred blocks
            // reach every path, and Tovel redraws its transfer table on each change.
            const int blocksOfPlan = plan.everyBlock ? std::min (numBlocks, 128) : numBlocks;

            for (int block = 0; block < blocksOfPlan; ++block)
            {
                if (plan.everyBlock && block > 0)
                    plan.apply (*processor, random);

                // Walk through the signals every 1500 samples, so small blocks see them all.
                const auto signalIndex = static_cast<size_t> ((samplesSoFar / 1500) % std::size (allSignals));
                const auto sidechainIndex = (signalIndex + 3) % std::size (allSignals);

                juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), numChannels, blockSize);
                mainSource.fill (buffer, 0, layout.mainChannels, blockSize, allSignals[signalIndex], sampleRate);
                sidechainSource.fill (buffer, layout.mainChannels, layout.sidechainChannels, blockSize,
                                      allSignals[sidechainIndex], sampleRate);

                processor->processBlock (buffer, midi);

                if (scan.bad == 0)
                    scan.scan (buffer, outputChannels, blockSize,
                               plan.name + ", block size " + std::to_string (blockSize) + ", block "
                                   + std::to_string (block) + ", input " + signalName (allSignals[signalIndex]));
                samplesSoFar += blockSize;
            }
        }

        processor->releaseResources();
    }

    // A host that announces 64 samples per block and then sends the longest blocks.
    processor->setRateAndBufferSizeDetails (sampleRate, 64);
    processor->prepareToPlay (sampleRate, 64);

    for (int block = 0; block < 2 * static_cast<int> (std::size (allSignals)); ++block)
    {
        randomise (*processor, random);
        const auto signal = allSignals[static_cast<size_t> (block / 2)];
        juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), numChannels, maxBlockSize);
        mainSource.fill (buffer, 0, layout.mainChannels, maxBlockSize, signal, sampleRate);
        sidechainSource.fill (buffer, layout.mainChannels, layout.sidechainChannels, maxBlockSize, signal, sampleRate);
        processor->processBlock (buffer, midi);

        if (scan.bad == 0)
            scan.scan (buffer, outputChannels, maxBlockSize,
                       std::string ("announced 64, sent 4096, input ") + signalName (signal));
    }

    processor->releaseResources();
    EXPECT_EQ (scan.bad, 0) << scan.firstBad;
}

TEST_P (RealtimeDriver, HostBypassAndValuesThatAreNotFinite)
{
    const auto [sampleRate, layout] = GetParam();

    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_TRUE (processor->setBusesLayout (layout.toBuses())) << layout.name();

    const int numChannels = std::max (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    constexpr int blockSize = 512;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (0xbad);
    SignalSource source (3);
    OutputScan scan;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    // Runs of plain blocks and of the host's own bypass; now and then every parameter at
    // NaN, and samples that are not finite in the main input or the sidechain. A bad sample
    // may spoil its own block (a bypass passes it on) but no later one.
    for (int block = 0; block < 96; ++block)
    {
        if (block % 8 == 3)
            for (auto* parameter : processor->getParameters())
                parameter->setValueNotifyingHost (nan);
        else if (block % 8 == 5)
            randomise (*processor, random);

        source.fill (buffer, 0, numChannels, blockSize, Signal::noise, sampleRate);
        const bool bad = block % 5 == 2;

        if (bad)
            buffer.setSample (random.nextInt (numChannels), random.nextInt (blockSize), (block / 5) % 2 == 0 ? inf : nan);

        if ((block / 6) % 2 == 1)
            processor->processBlockBypassed (buffer, midi);
        else
            processor->processBlock (buffer, midi);

        if (! bad && scan.bad == 0)
            scan.scan (buffer, processor->getTotalNumOutputChannels(), blockSize, "block " + std::to_string (block));
    }

    processor->releaseResources();
    EXPECT_EQ (scan.bad, 0) << scan.firstBad;
}

std::vector<DriverCase> allCases()
{
    std::vector<DriverCase> cases;

    for (const auto rate : sampleRates)
        for (const auto& layout : allLayouts)
            cases.push_back ({ rate, layout });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, RealtimeDriver, ::testing::ValuesIn (allCases()),
                          [] (const ::testing::TestParamInfo<DriverCase>& info) {
                              const auto& c = info.param;
                              return std::to_string (static_cast<int> (c.sampleRate)) + "Hz_"
                                   + (c.layout.mainChannels == 1 ? "mono" : "stereo") + "_sidechain"
                                   + std::to_string (c.layout.sidechainChannels);
                          });
} // namespace
