#pragma once

#include "KernelIsa.h"

#include "Decibels.h"

#include <cstdint>
#include <cstring>

namespace pelmar
{
inline namespace PELMAR_KERNEL_ISA
{
// levelToDecibels and decibelsToLevel without a call into the maths library and without
// branches, so the gain path's loops over a chunk can pipeline (and vectorise) them. Both
// work in double precision and round to float as the library functions do: they differ
// from the library's results by at most a unit or two in the last place (a few millionths
// of a dB, gains 1e-7 apart).

// levelToDecibels for finite levels: never below -100 dB. A level that is not finite
// gives no meaningful value here; callers take levelToDecibels for those.
inline float fastLevelToDecibels (float level) noexcept
{
    const float v = minimumLevel > level ? minimumLevel : level;

    // v = 2^e * m with m in [sqrt(1/2), sqrt(2)): offsetting the bits by those of sqrt(1/2)
    // makes the exponent field count from there. v is at least 1e-5, so it is normal.
    constexpr std::uint32_t sqrtHalfBits = 0x3f3504f3u;
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    const std::uint32_t offset = bits - sqrtHalfBits;
    const int e = static_cast<int> (offset) >> 23;
    const std::uint32_t mantissaBits = (offset & 0x7fffffu) + sqrtHalfBits;
    float mf;
    std::memcpy (&mf, &mantissaBits, sizeof mf);

    // ln m = 2 atanh z with z = (m - 1) / (m + 1), |z| < 0.172: the series to z^11 leaves
    // an error below 1e-10.
    const double m = mf;
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    const double series = 1.0 + z2 * (1.0 / 3.0 + z2 * (1.0 / 5.0 + z2 * (1.0 / 7.0 + z2 * (1.0 / 9.0 + z2 * (1.0 / 11.0)))));
    const double lnV = static_cast<double> (e) * 0.69314718055994530942 + 2.0 * z * series;

    // Rounded to float before the factor 20, as levelToDecibels does with log10f.
    const auto log10V = static_cast<float> (lnV * 0.43429448190325182765);
    const float decibels = 20.0f * log10V;
    return decibels > decibelFloor ? decibels : decibelFloor;
}

// decibelsToLevel for values up to +300 dB: 0 at -100 dB and below and for NaN.
inline float fastDecibelsToLevel (float decibels) noexcept
{
    // Kept in range so the exponent arithmetic below stays valid; the result for values
    // outside it is chosen at the end.
    const float d = decibels > decibelFloor ? (decibels < 300.0f ? decibels : 300.0f) : decibelFloor;

    // 10^a = 2^k * e^(f ln 2) with k the nearest integer to a log2(10), |f| <= 1/2; the
    // Taylor series of e^x to x^10 leaves an error below 1e-12 for |x| <= 0.347.
    const float a = d * 0.05f;
    const double t = static_cast<double> (a) * 3.32192809488736234787;
    const double below = t - 0.5;
    const double above = t + 0.5;
    const int k = static_cast<int> (t < 0.0 ? below : above);
    const double x = (t - static_cast<double> (k)) * 0.69314718055994530942;
    const double ex = 1.0 + x * (1.0 + x * (1.0 / 2.0 + x * (1.0 / 6.0 + x * (1.0 / 24.0 + x * (1.0 / 120.0
                    + x * (1.0 / 720.0 + x * (1.0 / 5040.0 + x * (1.0 / 40320.0 + x * (1.0 / 362880.0
                    + x * (1.0 / 3628800.0))))))))));

    // 2^k as a double built from its exponent bits; k lies within -17 .. 50.
    const auto exponentBits = static_cast<std::uint64_t> (static_cast<std::int64_t> (k) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &exponentBits, sizeof scale);
    const auto level = static_cast<float> (ex * scale);
    return decibels > decibelFloor ? level : 0.0f;
}
} // namespace PELMAR_KERNEL_ISA
} // namespace pelmar
