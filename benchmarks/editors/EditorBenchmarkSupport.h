#pragma once

#include "EditorWindowEmulation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <string>

// What the editor benchmarks share: the frame budgets the paints are measured against,
// heap figures for the memory benchmarks, and timing against a frame.
namespace brask::editorbench
{
using brask::window::findDescendant;
using brask::window::RepaintRecorder;
using PaintTarget = brask::window::OffscreenWindow;

// The budgets: Tovel's meter and lamp tick at 60 Hz, Pelmar's editor timer every 33 ms.
constexpr double sixtyHertzFrameMs = 1000.0 / 60.0;
constexpr double pelmarFrameMs = 33.0;

// Bytes the process has taken from the heap and not returned, both from the main arena
// and as separate mappings (large blocks such as decoded images).
inline std::int64_t heapBytesInUse()
{
    const auto info = mallinfo2();
    return static_cast<std::int64_t> (info.uordblks) + static_cast<std::int64_t> (info.hblkhd);
}

// Runs `body` once per benchmark iteration and reports the wall time of one iteration as
// a share of a frame, in percent, under "frame_%". Benchmarks that use it run on real time,
// so the share and the time shown beside it agree.
template <typename Body>
void timeAgainstFrame (benchmark::State& state, double frameMs, Body&& body)
{
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
        body();

    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["frame_%"] = 100.0 * elapsed.count() / static_cast<double> (state.iterations()) / frameMs;
}

} // namespace brask::editorbench
