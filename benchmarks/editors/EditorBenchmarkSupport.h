#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <string>

// What the editor benchmarks share: the frame budgets the paints are measured against,
// heap figures for the memory benchmarks, and painting the way a window's peer does.
namespace brask::editorbench
{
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

// A window's backing store: the peer of an opaque window paints into an RGB image of the
// window's size, with the area to repaint as the clip.
class PaintTarget
{
public:
    explicit PaintTarget (juce::Component& componentToPaint)
        : component (componentToPaint),
          image (juce::Image::RGB, componentToPaint.getWidth(), componentToPaint.getHeight(), true)
    {
    }

    // Paints `area` of the component (in its own coordinates) with everything on top of it,
    // as the peer does when that area has been repainted.
    void paint (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        component.paintEntireComponent (g, true);
    }

    void paintAll() { paint (component.getLocalBounds()); }

    const juce::Image& getImage() const noexcept { return image; }

private:
    juce::Component& component;
    juce::Image image;
};

// Finds the first child (at any depth) of the given type.
template <typename Type>
Type* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child))
            return typed;

        if (auto* deeper = findDescendant<Type> (*child))
            return deeper;
    }

    return nullptr;
}
} // namespace brask::editorbench
