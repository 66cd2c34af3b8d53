// Time IComponent::setState takes to restore a component state, through JUCE's VST3 client
// as the plug-in's module has it, for states of about 1, 4 and 16 MB in each large, deep
// or wide shape of tests/support/HeavyStates.h, for the valid state, and for the costliest
// shapes that still fit under the restore's bounds (those are parsed, every larger one is
// refused). A restore whose time grows linearly with the state takes about 16 times as
// long at 16 MB as at 1 MB. benchmarks/run-state-benchmarks.sh runs both plug-ins'
// programs and prints those ratios.
//
// Names: setState/valid, setState/<shape>/<MB>, setState/<shape>/bound, and streamCopy/<MB>
// for the copies every restore makes before the plug-in sees the state. Each benchmark
// restores the same state into one plug-in instance of its own, over and over; the state
// is built once, outside the timing. Timed is the whole call as a host makes it, the copy
// of the state into the host's stream included, in real time: it is how long the host's
// thread waits. The states of megabytes are restored from memory, not from the caches
// (evictCaches), so that every size pays the same per byte for its copies.

#include "BraskStateBlock.h"
#include "fuzz/Vst3Host.h"
#include "support/HeavyStates.h"

#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace heavy = brask::testing::heavy;

using MakeState = std::function<std::string (int count)>;

struct Shape
{
    const char* name;
    std::function<std::string (const std::string& validState, int count)> make;
};

// Block shapes add to the plug-in's block; trailer shapes to the private data of JUCE's
// trailer. The count is of attributes, characters, properties, children or levels.
const std::vector<Shape> shapes {
    { "block-attributes", heavy::blockWithAttributes },
    { "block-attribute-value", [] (const std::string& s, int n) { return heavy::blockWithAttributeValue (s, static_cast<size_t> (n)); } },
    { "block-characters", [] (const std::string& s, int n) { return heavy::blockWithCharacters (s, static_cast<size_t> (n)); } },
    { "trailer-properties", heavy::trailerWithProperties },
    { "trailer-children", heavy::trailerWithChildren },
    { "trailer-nested-children", heavy::trailerWithNestedChildren },
    { "trailer-nested-arrays", heavy::trailerWithNestedArrays },
    { "trailer-string", [] (const std::string& s, int n) { return heavy::trailerWithString (s, static_cast<size_t> (n)); } },
};

// The largest private data JUCE's VST3 client reads (cmake/juce-patches/0006).
constexpr size_t maxPrivateDataBytes = 64 * 1024;

[[noreturn]] void fail (const std::string& what)
{
    std::fprintf (stderr, "state benchmarks: %s\n", what.c_str());
    std::abort();
}

// The count that makes a state of about `target` bytes: the bytes per unit measured between
// two small counts, then once more between the smaller one and the first guess, for units
// that grow with the count (the digits of a property's name).
int countFor (size_t target, const MakeState& make)
{
    constexpr int small = 1024;
    const auto atSmall = static_cast<double> (make (small).size());
    const auto guess = [&] (double count, double size) {
        const auto perUnit = (size - atSmall) / (count - small);
        return small + (static_cast<double> (target) - atSmall) / perUnit;
    };
    const auto first = guess (2 * small, static_cast<double> (make (2 * small).size()));
    return static_cast<int> (guess (first, static_cast<double> (make (static_cast<int> (first)).size())));
}

// The largest count whose `measure` stays within `limit` (`measure` grows with the count).
int largestCountWithin (size_t limit, const std::function<size_t (int count)>& measure)
{
    int inside = 0, outside = 1;

    while (measure (outside) <= limit)
        outside *= 2;

    while (outside - inside > 1)
    {
        const auto middle = inside + (outside - inside) / 2;
        (measure (middle) <= limit ? inside : outside) = middle;
    }

    return inside;
}

// One benchmark: its state, made on its first run, and its plug-in instance. A `cold` case
// starts every restore with its state out of the caches (see evictCaches).
struct Case
{
    std::function<std::string()> make;
    bool cold = false;
    std::vector<std::uint8_t> state;
    std::unique_ptr<brask_fuzz::Vst3Plugin> plugin;
};

// Writes over a buffer larger than the processor's caches, so that what comes next reads
// its data from memory. States of megabytes are timed this way: copying them is most of
// their cost, and the caches would hold the copies of a 1 MB state but not those of a 16 MB
// one, which made the larger ones look up to twice as dear per byte as they are.
void evictCaches()
{
    static std::vector<std::uint8_t> buffer (256u << 20);
    static std::uint8_t round = 0;
    std::memset (buffer.data(), ++round, buffer.size());
    benchmark::DoNotOptimize (buffer.data());
}

// Cold cases run a fixed number of rounds: evicting the caches takes far longer than the
// restore it comes before, and would stretch a run by minutes under a minimum time.
constexpr int coldIterations = 20;

void timeOne (benchmark::State& s, bool cold, const std::function<void()>& once)
{
    for (auto _ : s)
    {
        if (cold)
        {
            s.PauseTiming();
            evictCaches();
            s.ResumeTiming();
        }

        once();
    }
}

void restore (benchmark::State& s, Case& c, brask_fuzz::Vst3Module& module)
{
    if (c.plugin == nullptr)
    {
        const auto bytes = c.make();
        c.state.assign (bytes.begin(), bytes.end());
        c.plugin = std::make_unique<brask_fuzz::Vst3Plugin> (module);

        // One restore before the timing, so that the timed ones find their memory in the
        // process already (see main).
        c.plugin->setState (c.state);
    }

    bool failed = false;
    timeOne (s, c.cold, [&] { failed = ! c.plugin->setState (c.state) || failed; });

    if (failed)
        s.SkipWithError ("setState failed");

    s.counters["bytes"] = static_cast<double> (c.state.size());
    s.SetBytesProcessed (s.iterations() * static_cast<std::int64_t> (c.state.size()));
}

// The part of every restore that comes before the plug-in sees the state: the host's
// stream made from it, and JUCE's client reading that stream into a block of its own. A
// refused or unread state costs little more.
void copyOnly (benchmark::State& s, Case& c)
{
    const auto copy = [&c] {
        brask_fuzz::Vst3Stream stream (c.state.data(), c.state.size(), brask_fuzz::Vst3Stream::Size::reported);
        juce::MemoryBlock block (c.state.size());
        Steinberg::int32 bytesRead = 0;
        stream.read (block.getData(), static_cast<Steinberg::int32> (block.getSize()), &bytesRead);
        benchmark::DoNotOptimize (block.getData());
    };

    if (c.state.empty())
    {
        const auto bytes = c.make();
        c.state.assign (bytes.begin(), bytes.end());
        copy(); // once before the timing, as restore() does
    }

    timeOne (s, c.cold, copy);

    s.counters["bytes"] = static_cast<double> (c.state.size());
}
} // namespace

int main (int argc, char** argv)
{
#if defined(__GLIBC__)
    // Memory freed by one restore stays with the process for the next: by default glibc
    // gives a large block back to the system when it is freed (or when the heap's top grows
    // large), and every restore then pays again for fresh pages, at a cost set by the
    // machine and the heap's layout (on some virtual machines tens of microseconds a page,
    // more than the restore's own work). A host's restore pays for them too, in proportion
    // to the state's size.
    mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt (M_TRIM_THRESHOLD, -1);
#endif

    brask_fuzz::Vst3Module module;

    const auto validState = [&module] {
        brask_fuzz::Vst3Plugin plugin (module); // every parameter at its default
        const auto bytes = plugin.getState();
        return std::string (bytes.begin(), bytes.end());
    }();

    // Declared after the module, so that every instance ends before the module does.
    std::vector<std::unique_ptr<Case>> cases;

    const auto add = [&] (const std::string& name, std::function<std::string()> make, bool cold = false) {
        cases.push_back (std::make_unique<Case> (Case { std::move (make), cold, {}, {} }));
        auto* benchmark = benchmark::RegisterBenchmark (("setState/" + name).c_str(), restore, std::ref (*cases.back()),
                                                        std::ref (module));
        benchmark->UseRealTime()->Unit (benchmark::kMicrosecond);

        if (cold)
            benchmark->Iterations (coldIterations);
    };

    add ("valid", [validState] { return validState; });

    for (const int megabytes : { 1, 4, 16 })
    {
        const auto size = static_cast<size_t> (megabytes) << 20;
        cases.push_back (std::make_unique<Case> (Case { [size] { return std::string (size, 'x'); }, true, {}, {} }));
        benchmark::RegisterBenchmark (("streamCopy/" + std::to_string (megabytes)).c_str(), copyOnly, std::ref (*cases.back()))
            ->UseRealTime()
            ->Unit (benchmark::kMicrosecond)
            ->Iterations (coldIterations);
    }

    for (const auto& shape : shapes)
    {
        for (const int megabytes : { 1, 4, 16 })
        {
            add (std::string (shape.name) + "/" + std::to_string (megabytes), [&validState, &shape, megabytes] {
                const MakeState make = [&] (int n) { return shape.make (validState, n); };
                return make (countFor (static_cast<size_t> (megabytes) << 20, make));
            }, true);
        }
    }

    // The costliest restores the bounds let through. A block text just under the plug-in's
    // bound, all distinct attribute names (each goes into JUCE's string pool, and into the
    // tree that is tidied and searched), which the plug-in parses in full:
    add ("block-attributes/bound", [&validState] {
        const auto count = largestCountWithin (brask::maxStateBlockTextBytes, [&] (int n) {
            return heavy::textOfState (heavy::blockWithAttributes (validState, n)).size();
        });
        const auto state = heavy::blockWithAttributes (validState, count);
        const auto block = heavy::split (state).block;

        if (! brask::stateBlockTextIsSafeToParse (block.data(), static_cast<int> (block.size())))
            fail ("the block inside the bound is refused");

        return state;
    });

    // Private data of the most the client reads: distinct properties (each looked for among
    // those before it), and children side by side.
    const auto addTrailerBound = [&] (const std::string& name, std::string (*make) (const std::string&, int)) {
        add (name + "/bound", [&validState, make] {
            const auto count = largestCountWithin (maxPrivateDataBytes, [&] (int n) {
                return heavy::split (make (validState, n)).privateData.size();
            });
            return make (validState, count);
        });
    };

    addTrailerBound ("trailer-properties", heavy::trailerWithProperties);
    addTrailerBound ("trailer-children", heavy::trailerWithChildren);

    // A minimum time that keeps a 16 MB case to a fraction of a second; one given on the
    // command line comes later and wins.
    std::vector<char*> arguments (argv, argv + argc);
    std::string minTime = "--benchmark_min_time=0.1";
    arguments.insert (arguments.begin() + 1, minTime.data());
    auto count = static_cast<int> (arguments.size());

    benchmark::Initialize (&count, arguments.data());

    if (benchmark::ReportUnrecognizedArguments (count, arguments.data()))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
