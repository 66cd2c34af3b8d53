// The lane checks of KernelLaneChecks.h, compiled once per kernel set: the including file
// names the set's namespace (TOVEL_KERNEL_ISA) before it includes anything, and defines
// TOVEL_LANE_CHECKS_FUSED when it contracts products and sums into fused multiply-adds.
// Nothing here may call GoogleTest or an inline function of the standard library.

#include "KernelLaneChecks.h"

#include "engine/ColourationFormulas.h"
#include "engine/DetectorFormulas.h"

#include <cstdint>
#include <cstring>

namespace tovel::testing::TOVEL_KERNEL_ISA
{
using namespace tovel::colouration;

inline std::int32_t bitsOf (float v) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits;
}

// The same bits, or with `anyNaN` any NaN for a NaN.
inline bool sameBits (float a, float b, bool anyNaN = false) noexcept
{
    return bitsOf (a) == bitsOf (b) || (anyNaN && a != a && b != b);
}

// How many units in the last place a formula's lane may be from its single sample. The
// vector and scalar forms of every formula compute the same operations in the same order,
// and without fused multiply-adds they give the same bits. The AVX2 colouration file
// contracts products and sums into fused multiply-adds, which the compiler does for each
// form on its own: all formulas still give the same bits but the low-frequency harmonics,
// whose vector form GCC 12 (for Linux and for Windows) contracts differently at -O2 and
// -O3. Over these inputs (random and special values, four and eight lanes) its lanes were
// at most 8 units away, with the same sign; clang 22 gives the same bits there too.
#if defined(TOVEL_LANE_CHECKS_FUSED)
inline constexpr std::int32_t lowFrequencyHarmonicsUlps = 10;
#else
inline constexpr std::int32_t lowFrequencyHarmonicsUlps = 0;
#endif

// The same bits (with `anyNaN` any NaN for a NaN), or two numbers with the same sign at
// most `ulps` units in the last place apart.
inline bool formulaMatches (float a, float b, bool anyNaN, std::int32_t ulps) noexcept
{
    if (sameBits (a, b, anyNaN))
        return true;

    const bool sameSign = (bitsOf (a) < 0) == (bitsOf (b) < 0);
    const std::int64_t apart = static_cast<std::int64_t> (bitsOf (a)) - bitsOf (b);
    return sameSign && a == a && b == b && apart >= -ulps && apart <= ulps;
}

// Floats in [0, 1) from a fixed seed (xorshift).
struct UnitRandom
{
    std::uint32_t state = 7u;

    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state >> 8) * (1.0f / 16777216.0f);
    }
};

// Reports every lane of `out` that does not match scalar (lane).
template <typename V, typename Scalar, typename Matches>
inline void expectLanes (const LaneChecks& checks, const char* formula, const V& out, Scalar&& scalar, const float* inputs,
                         const float* others, Matches&& matches) noexcept
{
    for (int lane = 0; lane < lanesOf<V>; ++lane)
    {
        const float single = scalar (lane);
        if (! matches (out[lane], single))
            checks.report (checks.context, LaneMismatch { formula, lane, inputs[lane], others[lane], out[lane], single });
    }
}

// Random inputs, with lanes that mostly share a table segment and sometimes straddle one,
// for each control setting; f (b, v, w, y, z) checks formulas on them.
template <typename V, typename F>
inline void forRandomInputs (const LaneChecks& checks, F&& f) noexcept
{
    constexpr int lanes = lanesOf<V>;
    UnitRandom random;

    for (int setting = 0; setting < checks.settings; ++setting)
    {
        const BlockCoefficients& b = checks.coefficients[setting];

        for (int round = 0; round < 2000; ++round)
        {
            const float spread = round % 3 == 0 ? 1.0f : 0.01f;
            const float centre = 1.5f * random.next();
            float v[lanes], w[lanes], y[lanes], z[lanes];
            for (int lane = 0; lane < lanes; ++lane)
            {
                v[lane] = centre + spread * random.next();
                w[lane] = 1.5f * random.next() - 0.75f;
                y[lane] = 0.3f * random.next();
                z[lane] = 20.0f * random.next();
            }

            f (b, v, w, y, z);
        }
    }
}

template <typename V>
void checkColourationFormulas (const LaneChecks& checks) noexcept
{
    forRandomInputs<V> (checks, [&] (const BlockCoefficients& b, const float* v, const float* w, const float* y, const float* z)
    {
        const V V_ = loadVector<V> (v), W = loadVector<V> (w), Y = loadVector<V> (y), Z = loadVector<V> (z);
        const auto check = [&] (const char* what, V out, const auto& scalar, std::int32_t ulps = 0)
        {
            expectLanes (checks, what, out, scalar, v, w, [ulps] (float a, float b) { return formulaMatches (a, b, false, ulps); });
        };

        check ("inputSaturation", inputSaturation (W, b), [&] (int k) { return inputSaturation (w[k], b); });
        check ("secondHarmonicFactor", secondHarmonicFactor (V_), [&] (int k) { return secondHarmonicFactor (v[k]); });
        check ("gainedSignal", gainedSignal (W, V_, Z, Y, b), [&] (int k) { return gainedSignal (w[k], v[k], z[k], y[k], b); });
        check ("tubeTerm", tubeTerm (W * 8.0f, b), [&] (int k) { return tubeTerm (w[k] * 8.0f, b); });
        check ("tubeShare", tubeShare (Z, b), [&] (int k) { return tubeShare (z[k], b); });
        check ("tubeLevelMatched", tubeLevelMatched (W, V_, Y), [&] (int k) { return tubeLevelMatched (w[k], v[k], y[k]); });
        check ("outputSaturation", outputSaturation (W * 4.0f, b), [&] (int k) { return outputSaturation (w[k] * 4.0f, b); });
        check ("lowFrequencyHarmonics", lowFrequencyHarmonics (W, Y * 0.02f, V_, b),
               [&] (int k) { return lowFrequencyHarmonics (w[k], y[k] * 0.02f, v[k], b); }, lowFrequencyHarmonicsUlps);
        check ("trebleHarmonic", trebleHarmonic (W, Y * 0.02f, V_, Y, b),
               [&] (int k) { return trebleHarmonic (w[k], y[k] * 0.02f, v[k], y[k], b); });
        check ("slowOscillatorTerm", slowOscillatorTerm (Y * 0.1f, W, V_, Z), [&] (int k) { return slowOscillatorTerm (y[k] * 0.1f, w[k], v[k], z[k]); });
        const auto tone = toneAmounts (V_);
        check ("toneAmounts low", tone.lowLift, [&] (int k) { return toneAmounts (v[k]).lowLift; });
        check ("toneAmounts mid", tone.midBand, [&] (int k) { return toneAmounts (v[k]).midBand; });
        check ("toneAmounts top", tone.topLift, [&] (int k) { return toneAmounts (v[k]).topLift; });
        check ("noiseAmount", noiseAmount (V_, Y), [&] (int k) { return noiseAmount (v[k], y[k]); });
    });
}

template <typename V>
void checkDetectorFormulas (const LaneChecks& checks) noexcept
{
    forRandomInputs<V> (checks, [&] (const BlockCoefficients& b, const float* v, const float* w, const float* y, const float*)
    {
        const V V_ = loadVector<V> (v), W = loadVector<V> (w), Y = loadVector<V> (y);
        const auto check = [&] (const char* what, V out, const auto& scalar)
        {
            expectLanes (checks, what, out, scalar, v, w, [] (float a, float b) { return sameBits (a, b); });
        };

        const auto input = detection::powerInput (W, Y, V_ * 0.1f, Y * 0.2f, V_ * 0.3f, b);
        check ("powerInput", input.power, [&] (int k) { return detection::powerInput (w[k], y[k], v[k] * 0.1f, y[k] * 0.2f, v[k] * 0.3f, b).power; });
        check ("powerInput relief", input.relief,
               [&] (int k) { return detection::powerInput (w[k], y[k], v[k] * 0.1f, y[k] * 0.2f, v[k] * 0.3f, b).relief; });
        check ("transferTarget", detection::transferTarget (checks.core.transferTable, V_, Y),
               [&] (int k) { return detection::transferTarget (checks.core.transferTable, v[k], y[k]); });
    });
}

// Lanes holding NaN, signed zeros, infinities, exact breakpoints and values outside every
// table, each in turn in the first lane (which picks the table segment the vector tries
// first); f (v, w) checks formulas on them.
template <typename V, typename F>
inline void forSpecialValues (F&& f) noexcept
{
    constexpr int lanes = lanesOf<V>;
    const float nan = __builtin_nanf ("");
    const float infinity = __builtin_inff();
    const float specials[] = { nan, -0.0f, 0.0f, infinity, -infinity, toneEnvelopes[2], secondHarmonicLevels[8], noiseRatios[3],
                               noiseLevels[1], 1e-30f, 2.0f, -1.0f, 0.5f };
    constexpr int count = static_cast<int> (sizeof (specials) / sizeof (specials[0]));

    for (int first = 0; first < count; ++first)
    {
        float v[lanes], w[lanes];
        for (int lane = 0; lane < lanes; ++lane)
        {
            v[lane] = specials[(first + lane) % count];
            w[lane] = specials[(first + 3 * lane + 1) % count];
        }

        f (v, w);
    }
}

// The minima, maxima and clamps every formula is built from.
template <typename V>
void checkLaneOperations (const LaneChecks& checks) noexcept
{
    forSpecialValues<V> ([&] (const float* v, const float* w)
    {
        const V V_ = loadVector<V> (v), W = loadVector<V> (w);
        const auto check = [&] (const char* what, V out, const auto& scalar)
        {
            expectLanes (checks, what, out, scalar, v, w, [] (float a, float b) { return sameBits (a, b, true); });
        };

        // std::max (a, b) and std::min (a, b), which the vector forms stand for.
        check ("maximum", maximum (V_, W), [&] (int k) { return v[k] < w[k] ? w[k] : v[k]; });
        check ("minimum", minimum (V_, W), [&] (int k) { return w[k] < v[k] ? w[k] : v[k]; });
        check ("clampTo", clampTo (V_, -0.0f, 1.0f), [&] (int k) { return clampTo (v[k], -0.0f, 1.0f); });
        check ("saturate01", saturate01 (V_), [&] (int k) { return saturate01 (v[k]); });
    });
}

template <typename V>
void checkColourationSpecialValues (const LaneChecks& checks) noexcept
{
    const BlockCoefficients& b = checks.coefficients[0];

    forSpecialValues<V> ([&] (const float* v, const float* w)
    {
        const V V_ = loadVector<V> (v), W = loadVector<V> (w);
        const auto check = [&] (const char* what, V out, const auto& scalar, std::int32_t ulps = 0)
        {
            expectLanes (checks, what, out, scalar, v, w, [ulps] (float a, float b) { return formulaMatches (a, b, true, ulps); });
        };

        check ("secondHarmonicFactor", secondHarmonicFactor (V_), [&] (int k) { return secondHarmonicFactor (v[k]); });
        const auto tone = toneAmounts (V_);
        check ("toneAmounts low", tone.lowLift, [&] (int k) { return toneAmounts (v[k]).lowLift; });
        check ("toneAmounts top", tone.topLift, [&] (int k) { return toneAmounts (v[k]).topLift; });
        check ("noiseAmount", noiseAmount (V_, W), [&] (int k) { return noiseAmount (v[k], w[k]); });
        check ("tubeLevelMatched", tubeLevelMatched (W, V_, V_), [&] (int k) { return tubeLevelMatched (w[k], v[k], v[k]); });
        check ("lowFrequencyHarmonics", lowFrequencyHarmonics (W, V_, V_, b), [&] (int k) { return lowFrequencyHarmonics (w[k], v[k], v[k], b); },
               lowFrequencyHarmonicsUlps);
    });
}
} // namespace tovel::testing::TOVEL_KERNEL_ISA
