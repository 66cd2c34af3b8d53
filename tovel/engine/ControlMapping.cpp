/*
 * Maps the controls (peak reduction O and gain R, both 0..100, plus mode, mix and emphasis) to the
 * per-block coefficients of the audio path. Fixed tables are read in three ways. A 101-point gain
 * law and ten expanded output-level curves are interpolated linearly between integer gain steps.
 * Eight-breakpoint curves are read over gain. Five-row grids have the two rows around O each read
 * at R and then blended. computeBlockCoefficients combines these lookups with smooth ramps of O
 * and R, reading from the core only its sample rate and two attack bases.
 */
#include "ControlMapping.h"

#include "OpticalCompressorCore.h"
#include "Ramps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tovel
{
namespace
{
// ---- Gain law: output level in dB by gain value 0..100 -------------------------------
constexpr float gainLawTable[101] = {
    -126.66f, -126.66f, -126.66f, -126.66f, -108.43f, -21.1023f, -18.669468f, -16.49079f, -14.31213f, -12.133452f,
    -9.954764f, -8.453928f, -6.9496927f, -5.450606f, -3.951551f, -2.4525561f, -1.6914424f, -0.9294087f, -0.1700053f, 0.5893673f,
    1.3487061f, 1.928521f, 2.507964f, 3.0893605f, 3.668731f, 4.248049f, 4.966885f, 5.6858106f, 6.407022f, 7.125539f,
    7.843748f, 8.5416355f, 9.238959f, 9.935522f, 10.633377f, 11.327265f, 11.782258f, 12.235692f, 12.687339f, 13.138125f,
    13.584151f, 13.968569f, 14.348731f, 14.723448f, 15.091049f, 15.450026f, 15.823656f, 16.166328f, 16.47658f, 16.753466f,
    17.001932f, 17.178158f, 17.343792f, 17.500793f, 17.650537f, 17.79361f, 17.906734f, 18.014368f, 18.11675f, 18.214024f,
    18.306986f, 18.402853f, 18.496244f, 18.586645f, 18.67329f, 18.755215f, 18.897543f, 19.033606f, 19.156828f, 19.274414f,
    19.383415f, 19.461267f, 19.534399f, 19.597355f, 19.653719f, 19.70537f, 19.744207f, 19.78065f, 19.81521f, 19.847446f,
    19.878174f, 19.928434f, 19.97431f, 20.01613f, 20.054651f, 20.089916f, 20.136711f, 20.178112f, 20.214743f, 20.247843f,
    20.277168f, 20.28694f, 20.296062f, 20.305061f, 20.313614f, 20.321604f, 20.327026f, 20.332386f, 20.337458f, 20.342524f,
    20.347338f,
};

// ---- One-dimensional tables of the gain value, eight breakpoints each -----------------
struct Curve8
{
    // Must rise strictly so that no segment has zero width.
    float breakpoints[8];
    float values[8];
    // Returned as is for any v at or below 0, with no interpolation.
    float atOrBelowZero;
};

// Zero up to gain 60, then rising to 13.56 at 100; gain 85 reads 4.08 + 0.5 × 6.85 = 7.505.
constexpr Curve8 gainLiftCurve {
    { 0.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 95.0f, 100.0f },
    { 0.0f, 0.0f, 0.0f, 2.3f, 4.08f, 10.93f, 12.49f, 13.56f },
    0.0f
};

// Gain 37.5 reads 1000 + 0.5 × (15 − 1000) = 507.5; the 1000 below gain 35 makes inverseTubeGain
// 0.001.
constexpr Curve8 tubeGainBaseCurve {
    { 0.0f, 35.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 100.0f },
    { 1000.0f, 1000.0f, 15.0f, 7.0f, 4.0f, 2.0f, 2.0f, 2.0f },
    1000.0f
};

constexpr Curve8 tubeBiasCurveTable {
    { 0.0f, 35.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f, 100.0f },
    { 0.0f, 0.0f, 0.1f, 0.12f, 0.25f, 0.4f, 0.45f, 0.45f },
    0.0f
};

float lookupCurve8 (const Curve8& curve, float v) noexcept
{
    if (v <= 0.0f)
        return curve.atOrBelowZero;

    // Segment 6 (breakpoints 6 to 7) is used when no later breakpoint exceeds v, so v above 100
    // extrapolates along the last segment.
    int i = 6;
    for (int k = 0; k <= 6; ++k)
    {
        if (curve.breakpoints[k + 1] > v)
        {
            i = k;
            break;
        }
    }

    const auto* b = curve.breakpoints;
    const auto* w = curve.values;
    // Linear interpolation within segment i.
    return w[i] + (v - b[i]) / (b[i + 1] - b[i]) * (w[i + 1] - w[i]);
}

// ---- Two-dimensional tables: five peak-reduction rows by five or six gain points -------
constexpr float peakRowBreakpoints[5] = { 0.0f, 20.0f, 50.0f, 80.0f, 100.0f };

// Gain columns of the five-column grids; gainPoints6 below serves the six-column ones.
constexpr float gainPoints5[5] = { 0.0f, 50.0f, 60.0f, 80.0f, 100.0f };
constexpr float gainPoints6[6] = { 0.0f, 26.0f, 50.0f, 60.0f, 80.0f, 100.0f };

// Rows follow peakRowBreakpoints (O = 0, 20, 50, 80, 100) and columns follow gainPoints5.
constexpr float tubeReductionDepthRows[5][5] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.3f, 0.5f, 1.0f, 0.0f },
    { 0.0f, 0.0f, 0.0f, 1.0f, 1.0f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f },
};

constexpr float compGainCorrectionARows[5][5] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.57f, 1.66f, 5.82f, 2.12f },
    { 0.0f, 0.61f, 1.79f, 6.84f, 8.51f },
    { 0.0f, 0.86f, 2.06f, 7.77f, 15.19f },
};

constexpr float compGainCorrectionBRows[5][6] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.0f, 0.69f, 0.95f, -0.23f, -2.23f },
    { 0.0f, 0.0f, 0.18f, 0.23f, 0.46f, -1.53f },
    { 0.0f, 0.0f, 1.41f, 1.44f, 1.96f, 1.33f },
    { 0.0f, 0.0f, 1.93f, 1.86f, 1.92f, 1.58f },
};

constexpr float limitGainCorrectionRows[5][6] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.0f, -0.25f, 0.8f, -0.05f, -0.3f },
    { 0.0f, -0.03f, -0.65f, -1.7f, -3.55f, -1.3f },
    { 0.0f, -0.15f, -0.65f, -1.7f, -6.25f, -3.7f },
    { 0.0f, -0.25f, -0.65f, -1.75f, -6.15f, -9.2f },
};

// The two neighbouring peak-reduction rows around O and the blend between them.
struct RowBlend
{
    int row;
    int nextRow;
    float blend;
};

RowBlend findPeakRows (float peakReduction) noexcept
{
    // O at or below 0 keeps row 0. Otherwise the first k whose upper breakpoint exceeds O is
    // taken, and row 3 is used when none does. O = 35 gives rows 1 and 2 with blend (35 − 20) / 30
    // = 0.5.
    int c = 0;
    if (peakReduction > 0.0f)
    {
        c = 3;
        for (int k = 0; k <= 3; ++k)
        {
            if (peakRowBreakpoints[k + 1] > peakReduction)
            {
                c = k;
                break;
            }
        }
    }

    const int c1 = std::min (c + 1, 4);
    const float span = peakRowBreakpoints[c1] - peakRowBreakpoints[c];
    const float t = span == 0.0f ? 0.0f : (peakReduction - peakRowBreakpoints[c]) / span;
    // saturate01 keeps the blend in 0..1, so O below 0 or above 100 reads the end rows instead of
    // extrapolating.
    return { c, c1, saturate01 (t) };
}

template <int N>
float readGainRow (const float (&gainPoints)[N], const float (&row)[N], float gain) noexcept
{
    if (gain <= 0.0f)
        return row[0];

    // As in lookupCurve8, gain past the last point extrapolates along the last segment. Gain 70 on
    // row { 0, 0.3, 0.5, 1, 0 } reads 0.5 + 0.5 × 0.5 = 0.75.
    int i = N - 2;
    for (int k = 0; k <= N - 2; ++k)
    {
        if (gainPoints[k + 1] > gain)
        {
            i = k;
            break;
        }
    }

    return row[i] + (gain - gainPoints[i]) / (gainPoints[i + 1] - gainPoints[i]) * (row[i + 1] - row[i]);
}

template <int N>
float lookupGrid (const float (&gainPoints)[N], const float (&rows)[5][N], float peakReduction, float gain) noexcept
{
    const auto rb = findPeakRows (peakReduction);
    const float a = readGainRow (gainPoints, rows[rb.row], gain);
    const float b = readGainRow (gainPoints, rows[rb.nextRow], gain);
    // Each row is read at the gain first, then the two results are blended by O.
    return a + (b - a) * rb.blend;
}

// ---- Output-level curves -----------------------------------------------------------------
// Listed points of the ten curves (columns: Comp 0, 20, 50, 80, 100, then Limit 0, 20, 50,
// 80, 100) at gain 0 (standing for 0 to 3, where every curve is flat), 4, and every 5 from
// 5 to 100.
constexpr int listedCurvePoints = 22;

// Each row holds one gain point and each column one curve; rows 0 and 1 are gains 0 and 4, and row
// 2 + n is gain 5 + 5n.
constexpr float outputCurveListed[listedCurvePoints][10] = {
    { -32.657f, -31.522f, -19.770f, -9.745f, -4.230f, -5.999f, -4.791f, 7.574f, 18.999f, 25.810f },
    { -9.066f, -8.451f, -14.115f, -9.440f, -4.173f, -0.638f, 0.009f, -8.063f, 1.075f, 7.637f },
    { 0.002f, 0.029f, 0.031f, 0.065f, 0.103f, 0.000f, 0.028f, 0.033f, 0.101f, 0.221f },
    { 0.002f, 0.029f, 0.031f, 0.066f, 0.104f, 0.000f, 0.028f, 0.033f, 0.102f, 0.221f },
    { 0.002f, 0.029f, 0.032f, 0.066f, 0.104f, 0.000f, 0.028f, 0.033f, 0.102f, 0.222f },
    { 0.002f, 0.029f, 0.032f, 0.066f, 0.105f, 0.000f, 0.028f, 0.034f, 0.102f, 0.223f },
    { 0.002f, 0.029f, 0.033f, 0.068f, 0.106f, 0.000f, 0.029f, 0.035f, 0.103f, 0.224f },
    { 0.002f, 0.031f, 0.038f, 0.072f, 0.111f, 0.000f, 0.030f, 0.039f, 0.107f, 0.229f },
    { 0.002f, 0.037f, 0.054f, 0.088f, 0.128f, 0.000f, 0.037f, 0.056f, 0.123f, 0.246f },
    { 0.002f, 0.057f, 0.097f, 0.131f, 0.172f, 0.000f, 0.057f, 0.099f, 0.166f, 0.290f },
    { 0.002f, 0.123f, 0.231f, 0.265f, 0.306f, 0.000f, 0.126f, 0.232f, 0.300f, 0.425f },
    { 0.002f, 0.459f, 0.878f, 0.913f, 0.955f, 0.000f, 0.478f, 0.879f, 0.947f, 1.074f },
    { 0.002f, 0.653f, 1.783f, 1.818f, 1.863f, 0.000f, 0.688f, 1.785f, 1.852f, 1.981f },
    { 0.002f, 0.749f, 2.665f, 2.703f, 2.749f, 0.000f, 0.791f, 2.667f, 2.735f, 2.868f },
    { 0.002f, 0.822f, 3.709f, 3.743f, 3.801f, 0.000f, 0.870f, 3.712f, 3.767f, 3.917f },
    { 0.002f, 0.920f, 5.847f, 5.876f, 5.963f, 0.000f, 0.976f, 5.856f, 5.878f, 6.068f },
    { 0.002f, 0.996f, 7.548f, 7.627f, 7.723f, 0.000f, 1.055f, 7.578f, 7.613f, 7.806f },
    { 0.002f, 1.036f, 8.887f, 9.131f, 9.225f, 0.000f, 1.099f, 8.982f, 9.105f, 9.279f },
    { 0.002f, 1.073f, 10.430f, 11.875f, 11.936f, 0.000f, 1.139f, 10.798f, 11.829f, 11.899f },
    { 0.002f, 1.102f, 11.644f, 15.982f, 16.035f, 0.000f, 1.170f, 12.160f, 15.938f, 15.865f },
    { 0.002f, 1.109f, 11.934f, 17.437f, 17.549f, 0.000f, 1.178f, 12.481f, 17.440f, 17.334f },
    { 0.002f, 1.113f, 12.103f, 18.375f, 18.592f, 0.000f, 1.182f, 12.669f, 18.461f, 18.351f },
};

using CurveSet = std::array<std::array<float, 101>, 10>;

// Expands the listed points into 101 points per curve: flat over gain 0 to 3, and linear
// between the listed points every 5 from gain 5 upwards.
constexpr CurveSet expandOutputCurves()
{
    CurveSet curves {};

    for (int curve = 0; curve < 10; ++curve)
    {
        for (int gain = 0; gain <= 100; ++gain)
        {
            float value = 0.0f;

            if (gain <= 3)
                value = outputCurveListed[0][curve];
            else if (gain == 4)
                value = outputCurveListed[1][curve];
            else
            {
                // Gain 7 gives segment 0 and offset 2, so value = row 2 + 0.4 × (row 3 − row 2).
                const int segment = (gain - 5) / 5;
                const int offset = (gain - 5) % 5;
                const float a = outputCurveListed[2 + segment][curve];

                // With offset 0 the next row is not read, so gain 100 (segment 19) stops at row 21
                // and never indexes past the table.
                if (offset == 0)
                    value = a;
                else
                {
                    const float b = outputCurveListed[3 + segment][curve];
                    value = a + (b - a) * (static_cast<float> (offset) / 5.0f);
                }
            }

            curves[static_cast<size_t> (curve)][static_cast<size_t> (gain)] = value;
        }
    }

    return curves;
}

// Built once at compile time, since expandOutputCurves is constexpr.
constexpr CurveSet outputCurves = expandOutputCurves();

float readCurve (const std::array<float, 101>& curve, float gain) noexcept
{
    // Clamped to 0..100; at 100 the min keeps the second index at 100, and the blend factor is 0.
    const float r = std::clamp (gain, 0.0f, 100.0f);
    const int k = static_cast<int> (std::floor (r));
    const auto a = curve[static_cast<size_t> (k)];
    const auto b = curve[static_cast<size_t> (std::min (k + 1, 100))];
    return a + (b - a) * (r - static_cast<float> (k));
}
} // namespace

float gainLaw (float gain) noexcept
{
    // Gain 19.5 reads halfway between 0.589 and 1.349, giving about 0.969 dB.
    const float r = std::clamp (gain, 0.0f, 100.0f);
    const int k = static_cast<int> (std::floor (r));
    const float a = gainLawTable[k];
    const float b = gainLawTable[std::min (k + 1, 100)];
    return a + (b - a) * (r - static_cast<float> (k));
}

float gainLift (float gain) noexcept { return lookupCurve8 (gainLiftCurve, gain); }
float tubeGainBase (float gain) noexcept { return lookupCurve8 (tubeGainBaseCurve, gain); }
float tubeBiasCurve (float gain) noexcept { return lookupCurve8 (tubeBiasCurveTable, gain); }

float tubeReductionDepth (float peakReduction, float gain) noexcept
{
    return lookupGrid (gainPoints5, tubeReductionDepthRows, peakReduction, gain);
}

float compGainCorrectionA (float peakReduction, float gain) noexcept
{
    return lookupGrid (gainPoints5, compGainCorrectionARows, peakReduction, gain);
}

float compGainCorrectionB (float peakReduction, float gain) noexcept
{
    return lookupGrid (gainPoints6, compGainCorrectionBRows, peakReduction, gain);
}

float limitGainCorrection (float peakReduction, float gain) noexcept
{
    return lookupGrid (gainPoints6, limitGainCorrectionRows, peakReduction, gain);
}

float outputLevelCurve (bool limitMode, float peakReduction, float gain) noexcept
{
    const auto rb = findPeakRows (peakReduction);
    // Columns 0 to 4 are the Comp curves and 5 to 9 the Limit ones.
    const int first = limitMode ? 5 : 0;
    const float a = readCurve (outputCurves[static_cast<size_t> (first + rb.row)], gain);
    const float b = readCurve (outputCurves[static_cast<size_t> (first + rb.nextRow)], gain);
    // Subtracting the same mode's O = 20 curve makes O = 20 return 0 at every gain: findPeakRows
    // (20) picks rows 1 and 2 with blend 0.
    const float reference = readCurve (outputCurves[static_cast<size_t> (first + 1)], gain);
    return a + (b - a) * rb.blend - reference;
}

BlockCoefficients computeBlockCoefficients (const OpticalCompressorCore& core, const CoreControls& controls) noexcept
{
    const float O = controls.peakReduction;
    const float R = controls.gain;
    const bool limit = controls.limitMode;

    BlockCoefficients b;
    b.limitMode = limit;
    b.mix = saturate01 (controls.mix / 100.0f);

    // Emphasis moves the detector's main band towards the treble and takes bass weight away.
    const float Z = std::sqrt (saturate01 (controls.emphasis / 100.0f));
    b.emphasisAmount = 0.82f * Z;
    const float aw = 1.0f - 0.55f * Z;

    // c stays 0 in Limit, so hfRelief is 0 there; d stays 0 in Comp.
    float c = 0.0f, d = 0.0f, F = 0.0f;
    if (limit)
    {
        b.lfWeight = 0.0f;
        d = smoothStep01 ((O - 40.0f) / 60.0f);
        F = 0.3f * d;
    }
    else
    {
        b.lfWeight = 10.0f * aw;
        c = smoothStep01 ((O - 30.0f) / 70.0f);
        F = 0.2f * c;
    }

    b.lfRelief = (1.0f - 0.85f * Z) * F;
    b.hfRelief = 0.3f * c * aw;

    // Output level: gain law, a lift at high gain, and corrections that keep the level
    // steady as peak reduction and mode change.
    const float G = gainLaw (R);
    const float L = 5.25f * smoothStep01 ((R - 35.0f) / 50.0f);
    const float I = gainLift (R);
    // Comp subtracts the sum of its two correction grids, while Limit adds its own single grid.
    const float K = limit ? limitGainCorrection (O, R) : -(compGainCorrectionA (O, R) + compGainCorrectionB (O, R));
    const float C = outputLevelCurve (limit, O, R);
    // The dB terms are summed and converted to linear: a total of 6 dB gives about 1.995.
    b.outputGain = std::pow (10.0f, (C + G + L + I + K) / 20.0f);
    if (limit && R < 4.0f)
        b.outputGain = 0.0f;

    // In Limit, D falls from 1 at O = 20 to 0.3 at O = 60; Comp keeps 1.
    const float D = limit ? 1.0f - 0.7f * smoothStep01 ((O - 20.0f) / 40.0f) : 1.0f;

    // ai is a bump that rises over O 65 to 80 and falls over 80 to 100, reaching 1 at O = 80; ak
    // fades it out as R goes from 65 to 85.
    const float ai = (1.0f - smoothStep01 ((O - 80.0f) / 20.0f)) * smoothStep01 ((O - 65.0f) / 15.0f);
    const float ak = (1.0f - smoothStep01 ((R - 65.0f) / 20.0f)) * ai;

    const float p = saturate01 (O / 100.0f);
    // Comp at O = 100 has ai = 0, so drive = 1 × 2.5 × 1 + 1 = 3.5.
    b.drive = (std::pow (p, 3.5f) * 2.5f * D + 1.0f) * (1.0f - 0.5f * ak);
    b.inverseDrive = 1.0f / b.drive;

    const float evenRamp = smoothStep01 ((O - 75.0f) / 25.0f);
    // Comp at O = 100 gives −(0.02 + 0.0068 + 0.35) = −0.3768.
    b.evenHarmonic = -(0.02f * (p * p * p) + 0.0068f + 0.35f * (evenRamp * evenRamp)) * D;

    const float a = smoothStep01 ((R - 35.0f) / 50.0f);
    b.outputDrive = 0.7f * a + 0.35f;
    b.inverseOutputDrive = 1.0f / b.outputDrive;
    // Over R 35 to 85, outputDrive goes from 0.35 to 1.05 and outputClip from 0.08 to 0.70.
    b.outputClip = 0.62f * a + 0.08f;

    b.tubeAmount = smoothStep01 ((R - 35.0f) / 15.0f);
    b.tubeDuckDepth = tubeReductionDepth (O, R);

    // The value is 1 below R 45 and 0 above 60, which switches the treble term and its filters off
    // at high gain.
    b.hfTermAmount = 1.0f - smoothStep01 ((R - 45.0f) / 15.0f);

    // Limit mode stretches both attack time constants, up to four times at full peak reduction.
    b.sampleTime = 1.0f / static_cast<float> (core.sampleRate);
    const float m = limit ? 1.0f + 3.0f * smoothStep01 ((O - 40.0f) / 60.0f) : 1.0f;
    // For a base in 0..1, the 1/m power moves the coefficient towards 1; m = 4 takes the fourth
    // root.
    b.attackFastCoeff = std::pow (core.attackFastBase, 1.0f / m);
    b.attackSlowCoeff = std::pow (core.attackSlowBase, 1.0f / m);

    // In Limit the release scale falls from 1 to 0.15 as O goes from 40 to 100.
    b.limitReleaseScale = limit ? 1.0f - 0.85f * d : 1.0f;

    const float ai2 = (0.28f * smoothStep01 ((O - 50.0f) / 30.0f) + 0.065f * ai) * smoothStep01 ((R - 80.0f) / 20.0f);
    // q is a bump over R 40 to 70 that fades out as O goes from 20 to 50, cutting tubeGain by up
    // to 55%.
    const float q = (1.0f - smoothStep01 ((R - 60.0f) / 10.0f)) * (1.0f - smoothStep01 ((O - 20.0f) / 30.0f))
                  * smoothStep01 ((R - 40.0f) / 10.0f);
    b.tubeGain = (1.0f - 0.55f * q) * (1.0f - ai2) * tubeGainBase (R);

    b.tubeBias = tubeBiasCurve (R);

    // The 0.1 floor caps inverseTubeGain at 10. At R = 80 with no reductions, gain 2 and bias 0.4
    // give tubeOffset = tanh (0.2) ≈ 0.197.
    b.inverseTubeGain = 1.0f / std::max (b.tubeGain, 0.1f);
    b.tubeOffset = std::tanh (b.inverseTubeGain * b.tubeBias);

    // The blend is 1 below R 50 and 0 above 70.
    b.evenHarmonicLevelBlend = 1.0f - smoothStep01 ((R - 50.0f) / 20.0f);
    return b;
}
} // namespace tovel
