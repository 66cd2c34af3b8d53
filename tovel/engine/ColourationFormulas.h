#pragma once

#include "ControlMapping.h"
#include "Ramps.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The colouration path's formulas, each written once for a float and for a vector of
// consecutive samples (Float4, Float8), so the per-sample path and the block kernels
// compute the same bits. The recursions (one-poles and filters) stay with their callers.
namespace tovel::colouration
{
inline namespace TOVEL_KERNEL_ISA
{
// Index type of a formula's lanes: one int per float, one per lane of a vector.
template <typename T>
struct Lanes
{
    using Index = IntVectorOf<T>;
};

template <>
struct Lanes<float>
{
    using Index = int;
};

template <typename T>
using IndexOf = typename Lanes<T>::Index;

inline float gather (const float* table, int i) noexcept { return table[i]; }

template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline FloatVectorOf<I> gather (const float* table, I i) noexcept
{
    return gatherLanes (table, i);
}

inline int lesserIndex (int a, int b) noexcept { return a < b ? a : b; }

template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline I lesserIndex (I a, int b) noexcept { return a < b ? a : I {} + b; }

// A piecewise-linear table over N ascending breakpoints, with the differences between
// neighbouring breakpoints and values kept, as computed in single precision.
template <int N>
struct BreakpointTable
{
    float x[N];
    float y[N];
    float dx[N - 1];
    float dy[N - 1];
};

template <int N>
constexpr BreakpointTable<N> makeBreakpointTable (const float (&x)[N], const float (&y)[N]) noexcept
{
    BreakpointTable<N> t {};
    for (int k = 0; k < N; ++k)
    {
        t.x[k] = x[k];
        t.y[k] = y[k];
    }
    for (int k = 0; k < N - 1; ++k)
    {
        t.dx[k] = x[k + 1] - x[k];
        t.dy[k] = y[k + 1] - y[k];
    }
    return t;
}

// The segment a value falls in: the first k whose next breakpoint exceeds v, or the last
// segment when there is none (so NaN takes the last). Counting the breakpoints that do
// not exceed v gives it without a scan.
template <int N, typename T>
inline IndexOf<T> segmentOf (const float (&x)[N], T v) noexcept
{
    IndexOf<T> count {};
    for (int k = 1; k < N; ++k)
        count += select (x[k] > v, IndexOf<T> {}, IndexOf<T> {} + 1);

    return lesserIndex (count, N - 2);
}

// segmentOf for the first lane of a vector, with the breakpoints above the first compared
// in one or two vector steps. They ascend, so those that do not exceed v come first and
// their count is the position of the lowest breakpoint above v (all of them when there is
// none, as for NaN).
template <int N, typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline int segmentOfFirstLane (const float (&x)[N], V v) noexcept
{
    static_assert (N >= 2 && N <= 9, "at most eight breakpoints above the first");
#if defined(__AVX__)
    Float8 breakpoints {};
    for (int k = 1; k < N; ++k)
        breakpoints[k - 1] = x[k];
    int above = laneMask (breakpoints > (Float8 {} + v[0]));
#else
    Float4 lower {}, upper {};
    for (int k = 1; k < N; ++k)
    {
        if (k <= 4)
            lower[k - 1] = x[k];
        else
            upper[k - 5] = x[k];
    }
    const Float4 first = Float4 {} + v[0];
    int above = laneMask (lower > first) | (laneMask (upper > first) << 4);
#endif
    above = (above & ((1 << (N - 1)) - 1)) | (1 << (N - 1));
    return lesserIndex (__builtin_ctz (static_cast<unsigned> (above)), N - 2);
}

// Whether every lane of v lies in segment k (as segmentOf would find it).
template <int N, typename V>
inline bool allInSegment (const float (&x)[N], int k, V v) noexcept
{
    IntVectorOf<V> inside = IntVectorOf<V> {} - 1;
    if (k > 0)
        inside &= ~(x[k] > v);
    if (k < N - 2)
        inside &= x[k + 1] > v;
    return allLanes (inside);
}

// Linear interpolation on the segment i of v (an index per lane, or one for all lanes).
template <int N, typename T, typename I>
inline T interpolateSegment (const BreakpointTable<N>& t, T v, I i) noexcept
{
    return gather (t.y, i) + (v - gather (t.x, i)) / gather (t.dx, i) * gather (t.dy, i);
}

// Calls f (v, i) with the segment i of v over the breakpoints x (as segmentOf finds it):
// one int for all lanes when they share a segment, which then needs no per-lane table
// reads (samples in a row nearly always do), else one index per lane.
template <int N, typename F>
inline auto withSegment (const float (&x)[N], float v, F&& f) noexcept
{
    return f (segmentOf (x, v));
}

template <int N, typename V, typename F, std::enable_if_t<isFloatVector<V>, int> = 0>
inline auto withSegment (const float (&x)[N], V v, F&& f) noexcept
{
    const int k = segmentOfFirstLane (x, v);
    if (allInSegment (x, k, v))
        return f (k);

    return f (segmentOf (x, v));
}

// Linear interpolation on the segment of v, the last one continued beyond the end; the
// caller handles values below the first breakpoint.
template <int N, typename T>
inline T piecewiseLinear (const BreakpointTable<N>& t, T v) noexcept
{
    return withSegment (t.x, v, [&] (auto i) { return interpolateSegment (t, v, i); });
}

// Second-harmonic factor by peak-equivalent level (-60, -48, -36, -24, -18, -12, -6, -3, 0 dB).
inline constexpr float secondHarmonicLevels[9] = { 0.001f, 0.003981072f, 0.015848933f, 0.06309573f, 0.12589253f, 0.25118864f, 0.5011872f, 0.70794576f, 1.0f };
inline constexpr float secondHarmonicFactors[9] = { 7.3f, 4.16f, 2.68f, 3.25f, 4.88f, 3.88f, 2.18f, 1.47f, 1.0f };
inline constexpr auto secondHarmonicTable = makeBreakpointTable (secondHarmonicLevels, secondHarmonicFactors);

// Tone-filter amounts by the raw envelope.
inline constexpr float toneEnvelopes[5] = { 0.11334311f, 0.22614923f, 0.45122704f, 0.6373751f, 0.9003163f };
inline constexpr float toneLowLift[5] = { 0.08951805f, 0.33824685f, 0.5536424f, 0.5912834f, 0.60166633f };
inline constexpr float toneMidBand[5] = { -0.011736523f, -0.24845417f, -0.27415004f, -0.35071057f, -0.43765867f };
inline constexpr float toneTopLift[5] = { 0.2587664f, 1.1165614f, 1.4619966f, 0.9139922f, 0.52932423f };
inline constexpr auto toneLowLiftTable = makeBreakpointTable (toneEnvelopes, toneLowLift);
inline constexpr auto toneMidBandTable = makeBreakpointTable (toneEnvelopes, toneMidBand);
inline constexpr auto toneTopLiftTable = makeBreakpointTable (toneEnvelopes, toneTopLift);

// Noise amounts: rows by peak-equivalent level (silence, -18, -12, -6, 0 dB), columns by the
// ratio of the bass level to the overall level.
inline constexpr float noiseLevels[5] = { 0.0f, 0.12589253f, 0.25118864f, 0.5011872f, 1.0f };
inline constexpr float noiseRatios[7] = { 0.0f, 0.02f, 0.11f, 0.34f, 0.74f, 0.91f, 1.0f };
inline constexpr float noiseRows[5][7] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.0000002f, 0.00000021f, 0.00000175f, 0.0000078f, 0.00001f, 0.0000105f },
    { 0.000004f, 0.0000057f, 0.000009f, 0.0000265f, 0.00008f, 0.000117f, 0.000125f },
    { 0.000012f, 0.000015f, 0.000048f, 0.000107f, 0.000152f, 0.000242f, 0.00026f },
    { 0.00001f, 0.000012f, 0.000035f, 0.000093f, 0.000187f, 0.00037f, 0.0004f },
};

struct NoiseTables
{
    BreakpointTable<5> levels; // y unused
    BreakpointTable<7> rows[5];
};

inline constexpr NoiseTables makeNoiseTables() noexcept
{
    NoiseTables t {};
    t.levels = makeBreakpointTable (noiseLevels, noiseLevels);
    for (int row = 0; row < 5; ++row)
        t.rows[row] = makeBreakpointTable (noiseRatios, noiseRows[row]);
    return t;
}

inline constexpr NoiseTables noiseTables = makeNoiseTables();

// The rational part of fastTanh, valid for |v| <= 3.
template <typename T>
inline T tanhRational (T v) noexcept
{
    const T v2 = v * v;
    return v * (((v2 + 378.0f) * v2 + 17325.0f) * v2 + 135135.0f)
         / (((28.0f * v2 + 3150.0f) * v2 + 62370.0f) * v2 + 135135.0f);
}

// A rational tanh approximation, exact library tanh beyond +-3.
inline float fastTanh (float v) noexcept
{
    if (absolute (v) > 3.0f)
        return hyperbolicTangent (v);

    return tanhRational (v);
}

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V fastTanh (V v) noexcept
{
    V r = tanhRational (v);
    const IntVectorOf<V> beyond = absolute (v) > 3.0f;

    if (anyLane (beyond))
        for (int lane = 0; lane < lanesOf<V>; ++lane)
            if (beyond[lane] != 0)
                r[lane] = hyperbolicTangent (v[lane]);

    return r;
}

inline std::int32_t bitsOf (float v) noexcept
{
    std::int32_t i;
    std::memcpy (&i, &v, sizeof i);
    return i;
}

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline IntVectorOf<V> bitsOf (V v) noexcept
{
    IntVectorOf<V> i;
    std::memcpy (&i, &v, sizeof i);
    return i;
}

inline float floatOf (std::int32_t i) noexcept
{
    float v;
    std::memcpy (&v, &i, sizeof v);
    return v;
}

template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline FloatVectorOf<I> floatOf (I i) noexcept
{
    FloatVectorOf<I> v;
    std::memcpy (&v, &i, sizeof v);
    return v;
}

inline float toFloat (int v) noexcept { return static_cast<float> (v); }
inline int truncate (float v) noexcept { return static_cast<int> (v); }

template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline FloatVectorOf<I> toFloat (I v) noexcept { return __builtin_convertvector (v, FloatVectorOf<I>); }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline IntVectorOf<V> truncate (V v) noexcept { return __builtin_convertvector (v, IntVectorOf<V>); }

// y^2.4 for 0 < y <= 1, to within a part in a million: 2^(2.4 log2 y) with both
// functions as short polynomials. It only shapes the treble term's size, whose error it
// keeps far below anything the output can show, and saves a library power per sample.
template <typename T>
inline T power24 (T y) noexcept
{
    // Vectors whose lanes are all at or above 1 (quiet passages) give 1 without the work.
    if constexpr (isFloatVector<T>)
        if (allLanes (y >= 1.0f))
            return T {} + 1.0f;

    // y = 2^e * m with m in [sqrt(1/2), sqrt(2)).
    const auto bits = bitsOf (y);
    auto e = ((bits >> 23) & 0xff) - 127;
    T m = floatOf ((bits & 0x7fffff) | 0x3f800000);
    const auto big = m > 1.4142135f;
    m = select (big, m * 0.5f, m);
    e = e + select (big, decltype (e) {} + 1, decltype (e) {});

    // log2 m = (2 / ln 2) atanh t with t = (m - 1) / (m + 1), |t| < 0.172.
    const T t = (m - 1.0f) / (m + 1.0f);
    const T t2 = t * t;
    const T log2m = t * (2.8853901f + t2 * (0.96179669f + t2 * (0.57707802f + t2 * (0.41219858f + t2 * 0.32059890f))));
    const T z = maximum (2.4f * (toFloat (e) + log2m), T {} - 126.0f);

    // 2^z = 2^k * 2^f with k the nearest integer (z is at most 0), |f| <= 1/2.
    const auto k = truncate (z - 0.5f);
    const T f = z - toFloat (k);
    const T p = 1.0f + f * (0.69314718f + f * (0.24022651f + f * (0.055504109f + f * (0.0096181291f
              + f * (0.0013333558f + f * (0.00015403530f + f * 0.000015252734f))))));
    return select (y >= 1.0f, T {} + 1.0f, p * floatOf ((k + 127) << 23));
}

// The slow oscillator's faint fourth harmonic of the band below 110 Hz: c is that band's
// peak-equivalent level (the term is 0 below 0.01), low its low-passed sample, amplitude
// and shape the oscillator's current values.
template <typename T>
inline T slowOscillatorTerm (T c, T low, T amplitude, T shape) noexcept
{
    if constexpr (isFloatVector<T>)
        if (allLanes (c < 0.01f))
            return T {};

    const T q = clampTo (low / c, -1.0f, 1.0f);
    const T q2 = q * q;
    const T term = c * 0.000057f * 0.045f * amplitude * shape * (8.0f * q2 * q2 - 8.0f * q2 + 1.0f);
    return select (c < 0.01f, T {}, term);
}

// Gentle input saturation, 4 % of the way to a tanh curve.
template <typename T>
inline T inputSaturation (T x, const BlockCoefficients& b) noexcept
{
    return (fastTanh (x * b.drive) * b.inverseDrive - x) * 0.04f + x;
}

// Second-harmonic factor by peak-equivalent level e.
template <typename T>
inline T secondHarmonicFactor (T e) noexcept
{
    return select (e <= secondHarmonicLevels[0], T {} + secondHarmonicFactors[0], piecewiseLinear (secondHarmonicTable, e));
}

// The signal with its second harmonic, output level and the cell's gain g.
template <typename T>
inline T gainedSignal (T x, T w, T h2, T g, const BlockCoefficients& b) noexcept
{
    return (((h2 - 1.0f) * b.evenHarmonicLevelBlend + 1.0f) * b.evenHarmonic * (x * x) + w) * b.outputGain * g;
}

// The tube stage's own term m (the full tube signal is m * tubeAmount + l).
template <typename T>
inline T tubeTerm (T l, const BlockCoefficients& b) noexcept
{
    return (fastTanh ((l + b.tubeBias) * b.inverseTubeGain) - b.tubeOffset) * b.tubeGain - l;
}

// Share of the tube term kept at gain reduction gr: between 5 and 15 dB the term recedes
// by up to 78 % of the duck depth.
template <typename T>
inline T tubeShare (T gr, const BlockCoefficients& b) noexcept
{
    return 1.0f - smoothStep01 ((gr - 5.0f) / 10.0f) * 0.78f * b.tubeDuckDepth;
}

// At or above this share the full tube signal is taken as it is.
inline constexpr float fullTubeShare = 0.999f;

// The reduced signal brought back to the level the full tube signal would have had.
template <typename T>
inline T tubeLevelMatched (T reduced, T wetEnvelope, T mixedEnvelope) noexcept
{
    return reduced * clampTo (wetEnvelope / maximum (mixedEnvelope, T {} + 0.00001f), 0.25f, 4.0f);
}

// Output saturation.
template <typename T>
inline T outputSaturation (T l, const BlockCoefficients& b) noexcept
{
    return (fastTanh (l * b.outputDrive) * b.inverseOutputDrive - l) * (b.outputClip * 0.04f) + l;
}

// Third and fifth harmonics of the bass (Chebyshev polynomials T3 / 4 and T5 / 16), from
// the low band, its envelope and the peak-equivalent level e; 0 while the band's level o
// is below 0.002.
template <typename T>
inline T lowFrequencyHarmonics (T lfBand, T lfBandEnvelope, T e, const BlockCoefficients& b) noexcept
{
    const T o = lfBandEnvelope * halfPi;

    if constexpr (isFloatVector<T>)
        if (! anyLane (o >= 0.002f))
            return T {};

    const T A = clampTo (lfBand / o, -1.2f, 1.2f);
    const T C = saturate01 ((e - 0.1f) * 4.0f);
    const T Ec = b.limitMode ? T {} + 1.0f : 1.0f - 0.55f * smoothStep01 ((e - 0.2f) / 0.2f);
    const T A3 = A * A * A;
    const T A5 = A3 * A * A;
    const T wLF = ((A3 - 0.75f * A) * 0.1f * Ec + (A5 - 1.25f * A3 + 0.3125f * A) * 0.04f) * smoothStep01 (C) * o
                * minimum (0.5f / maximum (e, T {} + 0.05f), T {} + 1.0f);
    return select (o >= 0.002f, wLF, T {});
}

// Treble third-harmonic term from the band above 250 Hz (its sample and envelope) and the
// level envelope; `cellShare` is 0.35 + 0.65 x the channel cell's gain in Limit mode, 1 in
// Comp mode. 0 while either envelope's level is below 0.002.
template <typename T>
inline T trebleHarmonic (T above250, T bandEnvelope, T levelEnvelope, T cellShare, const BlockCoefficients& b) noexcept
{
    const T Bp = bandEnvelope * halfPi;
    const T Dp = levelEnvelope * halfPi;

    if constexpr (isFloatVector<T>)
        if (! anyLane (both (Bp >= 0.002f, Dp >= 0.002f)))
            return T {};

    const T E = clampTo (above250 / Bp, -1.2f, 1.2f);
    const T G = saturate01 ((Dp - 0.1f) * 4.0f);
    const T H = power24 (minimum (0.28f / maximum (Dp, T {} + 0.05f), T {} + 1.0f));
    const T aHF = -b.hfTermAmount * b.outputGain * cellShare * Bp * smoothStep01 (G) * H * 0.0135f * (E * E * E - 0.75f * E);
    return select (both (Bp >= 0.002f, Dp >= 0.002f), aHF, T {});
}

// The three tone amounts (low lift, mid band, top lift) by the raw envelope a.
template <typename T>
struct ToneAmounts
{
    T lowLift, midBand, topLift;
};

// The three tables share their breakpoints, so one segment search serves all three.
template <typename T>
inline ToneAmounts<T> toneAmounts (T a) noexcept
{
    const auto above = a > toneEnvelopes[0];
    return withSegment (toneEnvelopes, a, [&] (auto i)
    {
        // interpolateSegment's arithmetic, with the position in the segment taken once.
        const T r = (a - gather (toneLowLiftTable.x, i)) / gather (toneLowLiftTable.dx, i);
        const auto along = [&] (const auto& table) { return gather (table.y, i) + r * gather (table.dy, i); };
        return ToneAmounts<T> { select (above, along (toneLowLiftTable), T {} + toneLowLift[0]),
                                select (above, along (toneMidBandTable), T {} + toneMidBand[0]),
                                select (above, along (toneTopLiftTable), T {} + toneTopLift[0]) };
    });
}

// The noise row read over the ratio r.
template <typename T>
inline T noiseRowValue (const BreakpointTable<7>& row, T r) noexcept
{
    return select (r <= 0.0f, T {} + row.y[0], piecewiseLinear (row, r));
}

// The noise amount by the peak-equivalent level a (at least 0.01 where used) and the
// ratio of the bass level to it: the two level rows around a, each read over the ratio,
// and interpolated between. i and j are the level and ratio segments (per lane, or one
// for all lanes).
template <typename T, typename I>
inline T noiseAmountIn (T h, T r, I i, I j) noexcept
{
    const auto& levels = noiseTables.levels;
    const T u = saturate01 ((h - gather (levels.x, i)) / gather (levels.dx, i));

    // Rows i and i + 1 share the ratio's segment.
    const T t = (r - gather (noiseTables.rows[0].x, j)) / gather (noiseTables.rows[0].dx, j);

    T m {}, o {};
    for (int row = 0; row < 5; ++row)
    {
        const auto& table = noiseTables.rows[row];
        const T value = select (r <= 0.0f, T {} + table.y[0], gather (table.y, j) + t * gather (table.dy, j));
        m = select (i == row, value, m);
        o = select (i + 1 == row, value, o);
    }

    return m + (o - m) * u;
}

// The noise rows' values and differences in one block each, for reads by row and column.
struct NoiseGrid
{
    float y[5][7];
    float dy[5][6];
};

inline constexpr NoiseGrid makeNoiseGrid() noexcept
{
    NoiseGrid grid {};
    for (int row = 0; row < 5; ++row)
    {
        for (int k = 0; k < 7; ++k)
            grid.y[row][k] = noiseTables.rows[row].y[k];
        for (int k = 0; k < 6; ++k)
            grid.dy[row][k] = noiseTables.rows[row].dy[k];
    }
    return grid;
}

inline constexpr NoiseGrid noiseGrid = makeNoiseGrid();

// noiseAmountIn with one segment per lane, reading rows i and i + 1 directly: rare in a
// vector (lanes that straddle a breakpoint), so kept out of line.
template <typename T>
[[gnu::noinline]] T noiseAmountPerLane (T h, T r) noexcept
{
    const auto i = segmentOf (noiseTables.levels.x, h);
    const auto j = segmentOf (noiseRatios, r);
    const auto& levels = noiseTables.levels;
    const T u = saturate01 ((h - gather (levels.x, i)) / gather (levels.dx, i));
    const T t = (r - gather (noiseTables.rows[0].x, j)) / gather (noiseTables.rows[0].dx, j);

    const auto below = r <= 0.0f;
    const auto valueOf = [&] (auto row)
    {
        return select (below, gather (&noiseGrid.y[0][0], row * 7), gather (&noiseGrid.y[0][0], row * 7 + j) + t * gather (&noiseGrid.dy[0][0], row * 6 + j));
    };
    const T m = valueOf (i);
    const T o = valueOf (i + 1);
    return m + (o - m) * u;
}

template <typename T>
inline T noiseAmount (T a, T lfoInputEnvelope) noexcept
{
    const T h = saturate01 (a);
    const T r = saturate01 (lfoInputEnvelope * halfPi / maximum (a, T {} + 0.005f));

    if constexpr (isFloatVector<T>)
    {
        const int i = segmentOfFirstLane (noiseTables.levels.x, h);
        const int j = segmentOfFirstLane (noiseRatios, r);

        if (allInSegment (noiseTables.levels.x, i, h) && allInSegment (noiseRatios, j, r))
        {
            // One cell for all lanes: the same arithmetic with the cell's values.
            const auto& levels = noiseTables.levels;
            const T u = saturate01 ((h - levels.x[i]) / levels.dx[i]);
            const T t = (r - noiseRatios[j]) / noiseTables.rows[0].dx[j];
            const auto& lower = noiseTables.rows[i];
            const auto& upper = noiseTables.rows[i + 1];
            const T m = select (r <= 0.0f, T {} + lower.y[0], lower.y[j] + t * lower.dy[j]);
            const T o = select (r <= 0.0f, T {} + upper.y[0], upper.y[j] + t * upper.dy[j]);
            return m + (o - m) * u;
        }

        return noiseAmountPerLane (h, r);
    }
    else
    {
        return noiseAmountIn (h, r, segmentOf (noiseTables.levels.x, h), segmentOf (noiseRatios, r));
    }
}

// The noise added at level a: the amount times the low-passed noise, plus a whisper of
// the white noise itself above about -17 dB.
template <typename T>
inline T noiseValue (T a, T lfoInputEnvelope, T noiseLow2, T white) noexcept
{
    // Vectors skip the work when no lane is loud enough (quiet passages, silence).
    if constexpr (isFloatVector<T>)
        if (allLanes (a < 0.01f))
            return T {};

    const T value = noiseAmount (a, lfoInputEnvelope) * noiseLow2 + smoothStep01 ((a - 0.14f) / 0.11f) * 0.00000016f * white;
    return select (a < 0.01f, T {}, value);
}
} // namespace TOVEL_KERNEL_ISA
} // namespace tovel::colouration
