// Time IComponent::setState takes to restore a component state, through JUCE's VST3 client
// as the plug-in's module has it, for states of about 1, 4 and 16 MB in each large, deep
// or wide shape of tests/support/HeavyStates.h, for the valid state, and for the costliest
// shapes that still fit inside the restore's bounds (tests/support/BoundStates.h: those are
// parsed, every larger one is refused). A restore whose time grows linearly with the state
// takes about 16 times as long at 16 MB as at 1 MB. benchmarks/run-state-benchmarks.sh runs
// both plug-ins' programs and prints those ratios.
//
// Names: setState/valid, setState/<shape>/<MB>, setState/<shape>/bound,
// setState/<shape>/new-names, and streamCopy/<MB> for the copies every restore makes before
// the plug-in sees the state. Each benchmark but new-names restores the same state into one
// plug-in instance of its own, over and over; the state is built once, outside the timing.
// new-names restores 100 states of its shape in a row, each with names never seen before
// (restoreNewNames). Timed is the whole call as a host makes it, the copy of the state into
// the host's stream included, in real time: it is how long the host's thread waits. The
// states of megabytes are restored from memory, not from the caches (evictCaches), so that
// every size pays the same per byte for its copies.

#include "BraskStateBlock.h"
#include "fuzz/Vst3Host.h"
#include "support/BoundStates.h"
#include "support/HeavyStates.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
namespace bounds = brask::testing::bounds;

using MakeState = std::function<std::string (int count)>;

struct Shape
{
    const char* name;
    std::function<std::string (const std::string& validState, int count)> make;
};

// Block shapes add to the plug-in's block; trailer shapes to the private data of JUCE's
// trailer. The count is of attributes, characters, properties, children or levels.
const std::vector<Shape> shapes {
    { "block-attributes", [] (const std::string& s, int n) { return heavy::blockWithAttributes (s, n); } },
    { "block-attribute-value", [] (const std::string& s, int n) { return heavy::blockWithAttributeValue (s, static_cast<size_t> (n)); } },
    { "block-characters", [] (const std::string& s, int n) { return heavy::blockWithCharacters (s, static_cast<size_t> (n)); } },
    { "trailer-properties", [] (const std::string& s, int n) { return heavy::trailerWithProperties (s, n); } },
    { "trailer-children", heavy::trailerWithChildren },
    { "trailer-nested-children", [] (const std::string& s, int n) { return heavy::trailerWithNestedChildren (s, n); } },
    { "trailer-nested-arrays", heavy::trailerWithNestedArrays },
    { "trailer-string", [] (const std::string& s, int n) { return heavy::trailerWithString (s, static_cast<size_t> (n)); } },
};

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
// 100 states of one shape in a row, each with names of its own that no restore has seen
// before, restored into one instance: the first restore pays for its names as a host's first
// restore of a session does, and every later one would pay more if what the earlier ones read
// stayed behind (JUCE's string pool kept every name for 30 seconds, in one sorted array). The
// states are made before the timing. Reported: the first restore, the mean and the slowest,
// and the slowest over the first.
struct NewNames
{
    std::function<std::string (int round)> make;
    std::vector<std::vector<std::uint8_t>> states;
};

constexpr int newNameRounds = 100;

void restoreNewNames (benchmark::State& s, NewNames& run, brask_fuzz::Vst3Module& module)
{
    static int runs = 0; // every run of the program's rounds takes names of its own

    run.states.clear();

    for (int round = 0; round < newNameRounds; ++round)
    {
        const auto bytes = run.make (runs * newNameRounds + round);
        run.states.emplace_back (bytes.begin(), bytes.end());
    }

    ++runs;
    brask_fuzz::Vst3Plugin plugin (module);
    std::vector<double> micros;
    bool failed = false;

    for (auto _ : s)
    {
        for (const auto& state : run.states)
        {
            const auto start = std::chrono::steady_clock::now();
            failed = ! plugin.setState (state) || failed;
            micros.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
        }

        double total = 0.0;

        for (const auto t : micros)
            total += t;

        s.SetIterationTime (total / 1e6 / static_cast<double> (micros.size()));
    }

    if (failed)
        s.SkipWithError ("setState failed");

    const auto slowest = *std::max_element (micros.begin(), micros.end());
    s.counters["first"] = micros.front();
    s.counters["slowest"] = slowest;
    s.counters["slowest_over_first"] = slowest / micros.front();
    s.counters["bytes"] = static_cast<double> (run.states.front().size());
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
    std::vector<std::unique_ptr<NewNames>> newNameRuns;

    const auto add = [&] (const std::string& name, std::function<std::string()> make, bool cold = false) {
        cases.push_back (std::make_unique<Case> (Case { std::move (make), cold, {}, {} }));
        auto* benchmark = benchmark::RegisterBenchmark (("setState/" + name).c_str(), restore, std::ref (*cases.back()),
                                                        std::ref (module));
        benchmark->UseRealTime()->Unit (benchmark::kMicrosecond);

        if (cold)
            benchmark->Iterations (coldIterations);
    };

    // First, as the CSV output takes its columns from the first benchmark it reports: the
    // costliest restores the bounds let through (tests/support/BoundStates.h), each filling its
    // bound, 100 in a row with names no restore has seen before (restoreNewNames).
    const auto costliest = bounds::costliestStates (validState);

    for (size_t shape = 0; shape < costliest.size(); ++shape)
    {
        newNameRuns.push_back (std::make_unique<NewNames> (NewNames { [&validState, shape] (int round) {
            return bounds::costliestStates (validState, round + 1)[shape].bytes;
        }, {} }));
        benchmark::RegisterBenchmark (("setState/" + costliest[shape].name + "/new-names").c_str(), restoreNewNames,
                                      std::ref (*newNameRuns.back()), std::ref (module))
            ->UseManualTime()
            ->Unit (benchmark::kMicrosecond)
            ->Iterations (1);
    }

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

    // The costliest restores the bounds let through (tests/support/BoundStates.h), each filling
    // its bound, restored over and over: its names stay in JUCE's string pool from one restore
    // to the next (compare new-names above).
    for (const auto& state : costliest)
        add (state.name + "/bound", [bytes = state.bytes] { return bytes; });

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
