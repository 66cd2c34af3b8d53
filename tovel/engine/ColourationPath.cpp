#include "ColourationPath.h"

#include "OpticalCompressorCore.h"
#include "Ramps.h"

#include <algorithm>
#include <cmath>

namespace tovel
{
namespace
{
// Piecewise-linear lookup; the first segment serves below the first breakpoint (callers
// handle that side), the last one is continued beyond the last breakpoint.
template <int N>
float piecewiseLinear (const float (&x)[N], const float (&y)[N], float v) noexcept
{
    int i = N - 2;
    for (int k = 0; k <= N - 2; ++k)
    {
        if (x[k + 1] > v)
        {
            i = k;
            break;
        }
    }

    return y[i] + (v - x[i]) / (x[i + 1] - x[i]) * (y[i + 1] - y[i]);
}

// Second-harmonic factor by peak-equivalent level (-60, -48, -36, -24, -18, -12, -6, -3, 0 dB).
constexpr float secondHarmonicLevels[9] = { 0.001f, 0.003981072f, 0.015848933f, 0.06309573f, 0.12589253f, 0.25118864f, 0.5011872f, 0.70794576f, 1.0f };
constexpr float secondHarmonicFactors[9] = { 7.3f, 4.16f, 2.68f, 3.25f, 4.88f, 3.88f, 2.18f, 1.47f, 1.0f };

// Tone-filter amounts by the raw envelope.
constexpr float toneEnvelopes[5] = { 0.11334311f, 0.22614923f, 0.45122704f, 0.6373751f, 0.9003163f };
constexpr float toneLowLift[5] = { 0.08951805f, 0.33824685f, 0.5536424f, 0.5912834f, 0.60166633f };
constexpr float toneMidBand[5] = { -0.011736523f, -0.24845417f, -0.27415004f, -0.35071057f, -0.43765867f };
constexpr float toneTopLift[5] = { 0.2587664f, 1.1165614f, 1.4619966f, 0.9139922f, 0.52932423f };

// Noise amounts: rows by peak-equivalent level (silence, -18, -12, -6, 0 dB), columns by the
// ratio of the bass level to the overall level.
constexpr float noiseLevels[5] = { 0.0f, 0.12589253f, 0.25118864f, 0.5011872f, 1.0f };
constexpr float noiseRatios[7] = { 0.0f, 0.02f, 0.11f, 0.34f, 0.74f, 0.91f, 1.0f };
constexpr float noiseRows[5][7] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },
    { 0.0f, 0.0000002f, 0.00000021f, 0.00000175f, 0.0000078f, 0.00001f, 0.0000105f },
    { 0.000004f, 0.0000057f, 0.000009f, 0.0000265f, 0.00008f, 0.000117f, 0.000125f },
    { 0.000012f, 0.000015f, 0.000048f, 0.000107f, 0.000152f, 0.000242f, 0.00026f },
    { 0.00001f, 0.000012f, 0.000035f, 0.000093f, 0.000187f, 0.00037f, 0.0004f },
};

constexpr float twoPi = 6.2831855f;
} // namespace

float fastTanh (float v) noexcept
{
    if (std::abs (v) > 3.0f)
        return std::tanh (v);

    const float v2 = v * v;
    return v * (((v2 + 378.0f) * v2 + 17325.0f) * v2 + 135135.0f)
         / (((28.0f * v2 + 3150.0f) * v2 + 62370.0f) * v2 + 135135.0f);
}

float noiseLevelLookup (const float (&row)[7], float ratio) noexcept
{
    if (ratio <= 0.0f)
        return row[0];

    return piecewiseLinear (noiseRatios, row, ratio);
}

float lfoHarmonicTerm (const OpticalCompressorCore& core, float x, ChannelState& s) noexcept
{
    // The oscillator's phase offset comes from how the program starts: the first two
    // samples that are not (near) silent.
    if (! s.phaseOffsetSet)
    {
        if (! s.firstSampleSeen)
        {
            s.firstSample = x;
            s.firstSampleSeen = true;
        }
        else if (std::abs (s.firstSample) + std::abs (x) > 0.0001f)
        {
            s.lfoPhaseOffset = std::atan2 (s.firstSample, x - s.firstSample);
            s.phaseOffsetSet = true;
        }
        else
        {
            s.firstSample = x;
        }
    }

    s.lfoInputLow += (x - s.lfoInputLow) * core.k110;
    s.lfoInputEnvelope += (std::abs (s.lfoInputLow) - s.lfoInputEnvelope) * core.kLfoEnvelope;
    const float c = s.lfoInputEnvelope * halfPi;

    if (c < 0.01f)
        return 0.0f;

    s.lfoPhase += core.lfoIncrement;
    if (s.lfoPhase >= twoPi)
        s.lfoPhase -= twoPi;

    const float q = std::clamp (s.lfoInputLow / c, -1.0f, 1.0f);

    // The sines and the power are evaluated on every 32nd call only.
    const auto countdown = s.lfoCountdown;
    s.lfoCountdown = countdown - 1;

    if (countdown <= 0)
    {
        const float phi = s.lfoPhase;
        const float psi = s.lfoPhaseOffset;
        const float slow = 0.22f * std::sin (0.67f * phi + 0.35f) + 0.78f * std::sin (phi);
        const float busy = 0.33f * std::sin (6.3f * phi + 0.5f * psi + 0.6f) + 0.45f * std::sin (0.5f * psi + phi)
                         + 0.56f * std::sin (1.5f * psi + 5.0f * phi + 0.85f);

        // Bass-heavy program gets the busy shape, bass-light program the slow one.
        const float t = c / std::max (s.envelope * halfPi, 0.005f);
        const float w = 0.5f * smoothStep01 ((0.45f - t) * 4.0f);

        s.lfoShape = std::sqrt (std::max (1.0f - w * w, 0.0f)) * busy + w * slow;
        s.lfoAmplitude = 1.9f * std::pow (saturate01 (t), 1.7f) + 0.1f;
        s.lfoCountdown = 31;
    }

    const float q2 = q * q;
    return c * 0.000057f * 0.045f * s.lfoAmplitude * s.lfoShape * (8.0f * q2 * q2 - 8.0f * q2 + 1.0f);
}

float noiseSample (const OpticalCompressorCore& core, ChannelState& s, const BlockCoefficients& b) noexcept
{
    if (b.limitMode)
        return 0.0f;

    auto v = s.noiseState;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    s.noiseState = v;
    const float n = static_cast<float> (v & 0xFFFFFFu) / 8388607.5f - 1.0f;

    s.noiseLow1 += (n - s.noiseLow1) * core.k150;
    s.noiseLow2 += (s.noiseLow1 - s.noiseLow2) * core.k150;

    const float a = s.envelope * halfPi;
    if (a < 0.01f)
        return 0.0f;

    const float h = saturate01 (a);
    const float r = saturate01 (s.lfoInputEnvelope * halfPi / std::max (a, 0.005f));

    int i = 3;
    for (int k = 0; k <= 3; ++k)
    {
        if (noiseLevels[k + 1] > h)
        {
            i = k;
            break;
        }
    }

    const int i1 = std::min (i + 1, 4);
    const float u = noiseLevels[i1] > noiseLevels[i] ? saturate01 ((h - noiseLevels[i]) / (noiseLevels[i1] - noiseLevels[i])) : 0.0f;

    const float m = noiseLevelLookup (noiseRows[i], r);
    const float o = noiseLevelLookup (noiseRows[i1], r);
    const float amount = m + (o - m) * u;

    return amount * s.noiseLow2 + smoothStep01 ((a - 0.14f) / 0.11f) * 0.00000016f * n;
}

float toneFilterSample (const OpticalCompressorCore& core, float v, ChannelState& s) noexcept
{
    const float a = s.envelope;

    float lowLift = toneLowLift[0];
    float midBand = toneMidBand[0];
    float topLift = toneTopLift[0];

    if (a > toneEnvelopes[0])
    {
        lowLift = piecewiseLinear (toneEnvelopes, toneLowLift, a);
        midBand = piecewiseLinear (toneEnvelopes, toneMidBand, a);
        topLift = piecewiseLinear (toneEnvelopes, toneTopLift, a);
    }

    s.toneLow1 += (v - s.toneLow1) * core.kTone1;
    const float f = s.toneLow1 * lowLift + v;

    s.toneLow2 += (f - s.toneLow2) * core.kTone2;
    s.toneLow3 += (f - s.toneLow3) * core.kTone3;
    const float m = (s.toneLow3 - s.toneLow2) * midBand + f;

    s.toneLow4 += (m - s.toneLow4) * core.kTone4;
    return (m - s.toneLow4) * topLift + m;
}

void designHighShelf (float gainDb, float frequency, float slope, float sampleRate, float (&coefficients)[5]) noexcept
{
    const float w0 = 2.0f * 3.1415927f * frequency / sampleRate;
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float cosW0 = std::cos (w0);
    const float alpha = std::sin (w0) / 2.0f * std::sqrt ((A + 1.0f / A) * (1.0f / slope - 1.0f) + 2.0f);
    const float twoSqrtAAlpha = 2.0f * std::sqrt (A) * alpha;

    const float a0 = (A + 1.0f) - (A - 1.0f) * cosW0 + twoSqrtAAlpha;
    coefficients[0] = A * ((A + 1.0f) + (A - 1.0f) * cosW0 + twoSqrtAAlpha) / a0;
    coefficients[1] = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cosW0) / a0;
    coefficients[2] = A * ((A + 1.0f) + (A - 1.0f) * cosW0 - twoSqrtAAlpha) / a0;
    coefficients[3] = 2.0f * ((A - 1.0f) - (A + 1.0f) * cosW0) / a0;
    coefficients[4] = ((A + 1.0f) - (A - 1.0f) * cosW0 - twoSqrtAAlpha) / a0;
}

float audioPathSample (const OpticalCompressorCore& core, float x, ChannelState& s, const BlockCoefficients& b,
                       float gr, float g) noexcept
{
    s.envelope += (std::abs (x) - s.envelope) * core.kEnvelope;
    const float e = s.envelope * halfPi;

    // Gentle input saturation, 4 % of the way to a tanh curve.
    const float w = (fastTanh (x * b.drive) * b.inverseDrive - x) * 0.04f + x;

    const float h2 = e <= secondHarmonicLevels[0] ? secondHarmonicFactors[0]
                                                  : piecewiseLinear (secondHarmonicLevels, secondHarmonicFactors, e);

    float l = (((h2 - 1.0f) * b.evenHarmonicLevelBlend + 1.0f) * b.evenHarmonic * (x * x) + w) * b.outputGain * g;

    if (b.tubeAmount > 0.0f)
    {
        const float m = (fastTanh ((l + b.tubeBias) * b.inverseTubeGain) - b.tubeOffset) * b.tubeGain - l;
        const float full = m * b.tubeAmount + l;

        // Between 5 and 15 dB of gain reduction the tube term recedes by up to 78 % of the
        // duck depth; the reduced signal is brought back to the level of the full one.
        const float u = 1.0f - smoothStep01 ((gr - 5.0f) / 10.0f) * 0.78f * b.tubeDuckDepth;

        if (u >= 0.999f)
        {
            l = full;
        }
        else
        {
            s.tubeEnvelopeWet += (std::abs (full) - s.tubeEnvelopeWet) * core.kTubeMatch;
            const float reduced = b.tubeAmount * u * m + l;
            s.tubeEnvelopeMixed += (std::abs (reduced) - s.tubeEnvelopeMixed) * core.kTubeMatch;
            l = reduced * std::clamp (s.tubeEnvelopeWet / std::max (s.tubeEnvelopeMixed, 0.00001f), 0.25f, 4.0f);
        }
    }

    s.lfBand += (l - s.lfBand) * core.k80;
    s.lfBandEnvelope += (std::abs (s.lfBand) - s.lfBandEnvelope) * core.kEnvelope;

    const float base = (fastTanh (l * b.outputDrive) * b.inverseOutputDrive - l) * (b.outputClip * 0.04f) + l;

    // Third and fifth harmonics of the bass (Chebyshev polynomials T3 / 4 and T5 / 16).
    float wLF = 0.0f;
    const float o = s.lfBandEnvelope * halfPi;
    if (o >= 0.002f)
    {
        const float A = std::clamp (s.lfBand / o, -1.2f, 1.2f);
        const float C = saturate01 ((e - 0.1f) * 4.0f);
        const float Ec = b.limitMode ? 1.0f : 1.0f - 0.55f * smoothStep01 ((e - 0.2f) / 0.2f);
        const float A3 = A * A * A;
        const float A5 = A3 * A * A;
        wLF = ((A3 - 0.75f * A) * 0.1f * Ec + (A5 - 1.25f * A3 + 0.3125f * A) * 0.04f) * smoothStep01 (C) * o
            * std::min (0.5f / std::max (e, 0.05f), 1.0f);
    }

    // Treble third-harmonic term, strongest at low gain settings.
    float aHF = 0.0f;
    if (b.hfTermAmount > 0.0f)
    {
        s.hfLow250 += (x - s.hfLow250) * core.k250;
        const float above250 = x - s.hfLow250;
        s.hfBandEnvelope += (std::abs (above250) - s.hfBandEnvelope) * core.kHfEnvelope;
        s.hfLevelEnvelope += (std::abs (x) - s.hfLevelEnvelope) * core.kHfEnvelope;

        const float Bp = s.hfBandEnvelope * halfPi;
        const float Dp = s.hfLevelEnvelope * halfPi;

        if (Bp >= 0.002f && Dp >= 0.002f)
        {
            const float E = std::clamp (above250 / Bp, -1.2f, 1.2f);
            const float G = saturate01 ((Dp - 0.1f) * 4.0f);
            const float H = std::pow (std::min (0.28f / std::max (Dp, 0.05f), 1.0f), 2.4f);
            // In Limit mode the term follows the channel's own cell, which stays at rest
            // on the linked stereo path.
            const float I = b.limitMode ? 0.35f + 0.65f * core.gainFromTable (s.cell.gainReduction) : 1.0f;
            aHF = -b.hfTermAmount * b.outputGain * I * Bp * smoothStep01 (G) * H * 0.0135f * (E * E * E - 0.75f * E);
        }
    }

    const float s0 = lfoHarmonicTerm (core, x, s) + (wLF + base) + aHF;
    const float s1 = toneFilterSample (core, s0, s);

    // Treble shelf, transposed direct form II.
    const auto& c = core.shelfCoefficients;
    const float s2 = c[0] * s1 + s.shelfState1;
    s.shelfState1 = c[1] * s1 - c[3] * s2 + s.shelfState2;
    s.shelfState2 = c[2] * s1 - c[4] * s2;

    float s3 = s2;
    if (! core.allpassPassThrough)
    {
        const float a = core.allpassCoefficient;
        s3 = a * s2 + s.allpassInput - a * s.allpassOutput;
        s.allpassInput = s2;
        s.allpassOutput = s3;
    }

    const float z = noiseSample (core, s, b) + s3;

    s.dcState += (z - s.dcState) * core.kDcBlock;
    return z - s.dcState;
}
} // namespace tovel
