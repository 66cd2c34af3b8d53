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
    float (*sample) (int i, double rate); // sample i of the stream at the given sample rate
};

inline constexpr UsableExtreme usableExtremes[] = {
    { "steady", [] (int, double) { return largestUsableSample; } },
    { "alternating", [] (int i, double) { return i % 2 == 0 ? largestUsableSample : -largestUsableSample; } },
    { "spikes on a tone", [] (int i, double) { return i % 700 == 3 ? -largestUsableSample : 0.5f * std::sin (0.05f * static_cast<float> (i)); } },
    { "low tone", [] (int i, double) { return largestUsableSample * std::sin (0.01f * static_cast<float> (i)); } },
    { "40 Hz tone", [] (int i, double rate) {
          return largestUsableSample * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 40.0 * static_cast<double> (i) / rate));
      } },
};
} // namespace brask::testing
