// processBlock must neither allocate nor lock. This executable replaces the C allocator's
// entry points and pthread_mutex_lock with counting forwards to glibc's own, armed only
// around processBlock calls; it therefore runs apart from the other engine tests.

#include "engine/TovelAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <pthread.h>

namespace
{
std::atomic<bool> armed { false };
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void noteAllocation() noexcept
{
    if (armed.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
// glibc's own lock entry point, exported only under its versioned name.
int brask_real_mutex_lock (pthread_mutex_t*);
__asm__ (".symver brask_real_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");

void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    if (pointer != nullptr)
        noteAllocation();
    __libc_free (pointer);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (armed.load (std::memory_order_relaxed))
        locks.fetch_add (1, std::memory_order_relaxed);
    return brask_real_mutex_lock (mutex);
}
}

namespace
{
void setRaw (TovelAudioProcessor& p, const char* id, float rawValue)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (rawValue));
}

struct Counted
{
    int allocations;
    int locks;
};

template <typename Fn>
Counted countDuring (Fn&& fn)
{
    allocations = 0;
    locks = 0;
    armed = true;
    fn();
    armed = false;
    return { allocations.load(), locks.load() };
}
} // namespace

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
    for (const int sidechainChannels : { 0, 1, 2 })
    {
        TovelAudioProcessor p;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.inputBuses.add (sidechainChannels == 0 ? juce::AudioChannelSet::disabled()
                                                      : juce::AudioChannelSet::canonicalChannelSet (sidechainChannels));
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2 + sidechainChannels, 512);
        juce::AudioBuffer<float> empty (2 + sidechainChannels, 0);
        juce::MidiBuffer midi;

        const auto fill = [&] {
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (c, i, 0.8f * std::sin (0.07f * static_cast<float> (i + 31 * c)));
        };

        struct Step { const char* name; const char* id; float raw; };
        const Step steps[] = {
            { "default settings (first block rebuilds the table)", nullptr, 0.0f },
            { "peak reduction moved", "peak_reduct", 90.0f },
            { "mode changed", "comp_limit", 1.0f },
            { "gain, emphasis and mix", "gain", 80.0f },
            { "mix", "mix", 40.0f },
            { "power off", "power", 0.0f },
            { "power on", "power", 1.0f },
            { "master bypass", "master_bypass", 1.0f },
        };

        for (const auto& step : steps)
        {
            if (step.id != nullptr)
                setRaw (p, step.id, step.raw);

            for (int block = 0; block < 4; ++block)
            {
                fill();
                const auto counted = countDuring ([&] { p.processBlock (buffer, midi); });
                EXPECT_EQ (counted.allocations, 0) << step.name << ", sidechain " << sidechainChannels;
                EXPECT_EQ (counted.locks, 0) << step.name << ", sidechain " << sidechainChannels;
            }

            const auto counted = countDuring ([&] { p.processBlock (empty, midi); });
            EXPECT_EQ (counted.allocations + counted.locks, 0) << step.name << ", empty block";
        }
    }
}
