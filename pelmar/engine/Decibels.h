#pragma once

#include "KernelIsa.h"

#include <cmath>

namespace pelmar
{
inline namespace PELMAR_KERNEL_ISA
{
// Lowest level the meters and the detector convert, and the decibel value it gives.
inline constexpr float minimumLevel = 0.00001f;
inline constexpr float decibelFloor = -100.0f;

// Decibels of a linear level, never below -100 dB; a level that is not a number also
// reads as -100 dB. Inline: the gain path calls it on every sample.
inline float levelToDecibels (float level) noexcept
{
    const float v = minimumLevel > level ? minimumLevel : level;

    // Written as "greater than" so that a NaN level falls through to the floor.
    if (v > 0.0f)
    {
        const float decibels = 20.0f * __builtin_log10f (v); // std::log10
        return decibels > decibelFloor ? decibels : decibelFloor;
    }

    return decibelFloor;
}

// Linear factor of a decibel value; -100 dB and below (and a value that is not a
// number) give exactly 0.
inline float decibelsToLevel (float decibels) noexcept
{
    return decibels > decibelFloor ? __builtin_powf (10.0f, decibels * 0.05f) : 0.0f; // std::pow
}
} // namespace PELMAR_KERNEL_ISA
} // namespace pelmar
