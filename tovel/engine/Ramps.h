#pragma once

#include "Float4.h"

namespace tovel
{
inline namespace TOVEL_KERNEL_ISA
{
// Clamps t to 0..1 (negative values, and only those, give 0). For floats and vectors.
template <typename T>
inline T saturate01 (T t) noexcept
{
    // For vectors the maximum of 0 and that minimum: the same lanes (see clampTo).
    if constexpr (isFloatVector<T> && lanesOf<T> >= 4)
        return maximum (minimum (t, T {} + 1.0f), T {});
    else
        return select (t < 0.0f, T {}, minimum (t, T {} + 1.0f));
}

// Smoothstep of the saturated argument: 0 below 0, 1 above 1, flat at both ends.
template <typename T>
inline T smoothStep01 (T t) noexcept
{
    const T s = saturate01 (t);
    return s * s * (3.0f - 2.0f * s);
}

// Peak amplitude of a sine read from the average of its magnitude: |x| averages to 2/pi of
// the peak. Pi is the single-precision value 3.1415927.
inline constexpr float halfPi = 3.1415927f * 0.5f;
} // namespace TOVEL_KERNEL_ISA
} // namespace tovel
