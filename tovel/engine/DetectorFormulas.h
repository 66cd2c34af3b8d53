#pragma once

#include "ControlMapping.h"
#include "Ramps.h"

// The detector's formulas after its filters, written once for a float and for a vector of
// consecutive samples (Float4, Float8), so the per-sample detector and the block kernels
// compute the same bits.
namespace tovel::detection
{
inline namespace TOVEL_KERNEL_ISA
{
// One sample of the detector's filters and power averages (on the channel's state, or any
// structure with these fields); returns the main band J. T is float for one channel, or a
// Float2 for the left and right channel of a frame (with Float2 fields).
template <typename Core, typename T, typename State>
inline T advanceDetectorFilters (const Core& core, T x, State& s, const BlockCoefficients& b) noexcept
{
    // Edges of the main band.
    s.detectorLow12 += (x - s.detectorLow12) * core.k12;
    s.detectorLow1k6 += (x - s.detectorLow1k6) * core.k1600;

    // Bass.
    s.detectorLow80 += (x - s.detectorLow80) * core.k80;
    s.detectorLfPower += (s.detectorLow80 * s.detectorLow80 - s.detectorLfPower) * core.kEnvelope;

    // Treble powers above 4 kHz and above 1.6 kHz.
    s.detectorLow4k += (x - s.detectorLow4k) * core.k4000;
    const T above4k = x - s.detectorLow4k;
    s.detectorHf4kPower += (above4k * above4k - s.detectorHf4kPower) * core.kEnvelope;
    const T above1k6 = x - s.detectorLow1k6;
    s.detectorHf1k6Power += (above1k6 * above1k6 - s.detectorHf1k6Power) * core.kEnvelope;

    // Main band: emphasis slides it from above 12 Hz towards above 1.6 kHz.
    const T a = x - s.detectorLow12;
    const T h = above1k6;
    return a + (h - a) * b.emphasisAmount;
}

// What the detector's smoothed power follows, and the relief factor, for one sample.
template <typename T>
struct PowerInput
{
    T power;
    T relief;
};

// From the main band J, the bass low-pass, and the bass and treble powers.
template <typename T>
inline PowerInput<T> powerInput (T J, T low80, T lfPower, T hf4kPower, T hf1k6Power, const BlockCoefficients& b) noexcept
{
    // Peak-equivalent levels (twice a sine's mean square is its peak squared).
    const T B = squareRoot (maximum (2.0f * lfPower, T {}));
    const T T4 = squareRoot (maximum (2.0f * hf4kPower, T {}));
    const T T16 = squareRoot (maximum (2.0f * hf1k6Power, T {}));

    // Bass power enters only while treble above 1.6 kHz is present, and less when the bass
    // itself is strong.
    const T p = smoothStep01 ((T16 - 0.06f) / 0.2f) * b.lfWeight * (1.0f - 0.65f * smoothStep01 ((B - 0.2f) / 0.75f))
                  * (low80 * low80)
              + J * J;

    const T relief = maximum (1.0f - smoothStep01 ((B - 0.02f) / 0.12f) * b.lfRelief
                                  - smoothStep01 ((T4 - 0.1f) / 0.16f) * b.hfRelief,
                              T {} + 0.5f);
    return { p, relief };
}

inline int truncate (float v) noexcept { return static_cast<int> (v); }
inline float toFloat (int v) noexcept { return static_cast<float> (v); }
inline float gatherTable (const float* table, int i) noexcept { return table[i]; }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline IntVectorOf<V> truncate (V v) noexcept { return __builtin_convertvector (v, IntVectorOf<V>); }

template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline FloatVectorOf<I> toFloat (I v) noexcept { return __builtin_convertvector (v, FloatVectorOf<I>); }

template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline FloatVectorOf<I> gatherTable (const float* table, I i) noexcept
{
    return gatherLanes (table, i);
}

// The gain-reduction target read from the transfer table (4097 entries, entry i at peak
// amplitude i / 1024) at the smoothed power, times the relief.
template <typename T>
inline T transferTarget (const float* transferTable, T detectorPower, T relief) noexcept
{
    constexpr float last = 4096.0f;
    // Written so that a NaN amplitude reads entry 0 instead of indexing out of range.
    const T v = minimum (maximum (T {}, squareRoot (maximum (2.0f * detectorPower, T {})) * 1024.0f), T {} + last);
    const auto k = truncate (v);
    const auto k1 = k + 1;
    const T t0 = gatherTable (transferTable, k);
    const T t1 = gatherTable (transferTable, select (k1 < 4096, k1, decltype (k1) {} + 4096));
    return (t0 + (t1 - t0) * (v - toFloat (k))) * relief;
}
} // namespace TOVEL_KERNEL_ISA
} // namespace tovel::detection
