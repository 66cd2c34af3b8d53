// processBlock runs on the host's audio thread and must not allocate. This binary counts
// every allocation made while a flag is up, by replacing the global allocation functions.

#include "PelmarProcessorProbe.h"

#include "engine/PelmarParameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> countAllocations { false };
std::atomic<int> allocationCount { 0 };

void* allocate (std::size_t size)
{
    if (countAllocations.load (std::memory_order_relaxed))
        allocationCount.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

TEST (PelmarRealtime, ProcessBlockAllocatesNothing)
{
    using pelmar_test::setParameter;

    // The counter does see allocations.
    countAllocations = true;
    const juce::String text = juce::String ("allocated while counting ") + juce::String (allocationCount.load());
    countAllocations = false;
    ASSERT_GT (allocationCount.load(), 0) << text;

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

        allocationCount = 0;

        for (int block = 0; block < 20; ++block)
        {
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, signal.data(), 512);

            countAllocations = true;
            p.processBlock (buffer, midi);
            countAllocations = false;
        }

        EXPECT_EQ (allocationCount.load(), 0) << c.name;
    }
}
