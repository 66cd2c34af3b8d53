#pragma once

// Input at the edge of what the plug-ins treat as a signal: the largest magnitude below
// the bound from which a sample reads as silence, in the shapes that load a model most.

#include "NonFiniteInput.h"

#include <cmath>

namespace brask::testing
{
// The float just below 2^20.
inline const float largestUsableSample = std::nextafter (brask::nonfinite::unusableMagnitude, 0.0f);

struct UsableExtreme
{
    const char* name;
    float (*sample) (int i); // sample i of the stream
};

inline constexpr UsableExtreme usableExtremes[] = {
    { "steady", [] (int) { return largestUsableSample; } },
    { "alternating", [] (int i) { return i % 2 == 0 ? largestUsableSample : -largestUsableSample; } },
    { "spikes on a tone", [] (int i) { return i % 700 == 3 ? -largestUsableSample : 0.5f * std::sin (0.05f * static_cast<float> (i)); } },
    { "low tone", [] (int i) { return largestUsableSample * std::sin (0.01f * static_cast<float> (i)); } },
};
} // namespace brask::testing
