// processBlock runs on the host's audio thread and must neither allocate nor lock. This
// executable counts both (see RealtimeCounters.h), malloc included, around processBlock
// calls; it therefore runs apart from the other engine tests.

#include "PelmarProcessorProbe.h"

#include "engine/PelmarParameters.h"

#include "RealtimeCounters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using brask::testing::countDuring;

namespace
{
// Called through a volatile pointer, so the optimiser cannot drop the pair.
void* (*volatile allocate) (size_t) = std::malloc;
} // namespace

TEST (PelmarRealtime, CountersSeeMallocAndLocks)
{
    const auto counted = countDuring ([] {
        std::free (allocate (64));
        juce::CriticalSection section;
        const juce::ScopedLock lock (section);
    });

    EXPECT_GT (counted.allocations, 0);
    EXPECT_GT (counted.locks, 0);
}

TEST (PelmarRealtime, ProcessBlockNeitherAllocatesNorLocksWhileParametersChange)
{
    using pelmar_test::setParameter;

    struct Case
    {
        const char* name;
        juce::AudioChannelSet main, sidechain;
        float source, listen, bypass, ducking;
    };

    const auto stereo = juce::AudioChannelSet::stereo();
    const auto mono = juce::AudioChannelSet::mono();
    const auto off = juce::AudioChannelSet::disabled();
    const Case cases[] = {
        { "internal", stereo, off, 0, 0, 0, 0 },  { "external stereo", stereo, stereo, 1, 0, 0, 0 },
        { "external mono", stereo, mono, 1, 0, 0, 1 }, { "listen", stereo, stereo, 1, 1, 0, 0 },
        { "bypass", stereo, off, 0, 1, 1, 0 },    { "mono", mono, mono, 1, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        NewProjectAudioProcessor p;
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (0) = c.main;
        layout.outputBuses.getReference (0) = c.main;
        layout.inputBuses.getReference (1) = c.sidechain;
        ASSERT_TRUE (p.setBusesLayout (layout)) << c.name;

        setParameter (p, pelmar::ParamIDs::threshold, -30.0f);
        setParameter (p, pelmar::ParamIDs::range, 40.0f);
        setParameter (p, pelmar::ParamIDs::delay, 20.0f);
        setParameter (p, pelmar::ParamIDs::source, c.source);
        setParameter (p, pelmar::ParamIDs::listen, c.listen);
        setParameter (p, pelmar::ParamIDs::bypass, c.bypass);
        setParameter (p, pelmar::ParamIDs::ducking, c.ducking);
        p.prepareToPlay (48000.0, 512);

        const int channels = std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, 512);
        juce::MidiBuffer midi;
        const auto signal = pelmar_test::noise (512, 0.5f, 9);
        juce::Random random (77);

        // The case's own routing stays; every other parameter the block reads moves every
        // few blocks (a new filter design, new coefficients, a new delay), now and then to
        // NaN; one block carries a sample that is not finite, and some run under the host's
        // own bypass.
        const char* moving[] = { pelmar::ParamIDs::threshold, pelmar::ParamIDs::range, pelmar::ParamIDs::output,
                                 pelmar::ParamIDs::highPass, pelmar::ParamIDs::lowPass, pelmar::ParamIDs::delay,
                                 pelmar::ParamIDs::release };

        for (int block = 0; block < 60; ++block)
        {
            if (block % 3 == 1)
            {
                for (const char* id : moving)
                    p.parameters.getParameter (id)->setValueNotifyingHost (random.nextFloat());

                if (block % 9 == 1)
                    p.parameters.getParameter (moving[block % 7])->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
            }

            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, signal.data(), 512);

            if (block == 30)
                buffer.setSample (0, 200, std::numeric_limits<float>::infinity());

            const bool hostBypass = block >= 40 && block < 45;
            const auto counted = countDuring ([&] {
                if (hostBypass)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
            });

            EXPECT_EQ (counted.allocations, 0) << c.name << ", block " << block;
            EXPECT_EQ (counted.locks, 0) << c.name << ", block " << block;
        }
    }
}
