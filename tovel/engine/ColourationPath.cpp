/*
 * Runs one channel's colouration for one sample and designs the treble shelf's coefficients.
 * audioPathSample updates the channel's envelope first. It then builds the saturated, gained and
 * tube-coloured signal and adds the low-frequency, treble and slow-oscillator harmonic terms. The
 * sum passes through the tone filter, shelf and all-pass before noise is added and DC removed. All
 * recursive state lives in the ChannelState passed in, so calls for one channel must come in
 * sample order. The per-block BlockCoefficients and the core's filter constants are only read.
 */
#include "ColourationPath.h"

#include "ColourationSteps.h"

#include "OpticalCompressorCore.h"
#include "Ramps.h"

#include <algorithm>
#include <cmath>

namespace tovel
{
using namespace colouration;

float fastTanh (float v) noexcept
{
    return colouration::fastTanh (v);
}

float noiseLevelLookup (const float (&row)[7], float ratio) noexcept
{
    // The row's seven values are paired with the shared noiseRatios breakpoints and read at ratio.
    return noiseRowValue (makeBreakpointTable (noiseRatios, row), ratio);
}

colouration::SlowOscillatorShape colouration::recomputeSlowOscillator (float phase, float phaseOffset, float envelope, float c) noexcept
{
    const float phi = phase;
    const float psi = phaseOffset;
    const float slow = 0.22f * std::sin (0.67f * phi + 0.35f) + 0.78f * std::sin (phi);
    const float busy = 0.33f * std::sin (6.3f * phi + 0.5f * psi + 0.6f) + 0.45f * std::sin (0.5f * psi + phi)
                     + 0.56f * std::sin (1.5f * psi + 5.0f * phi + 0.85f);

    // Bass-heavy program gets the busy shape, bass-light program the slow one.
    const float t = c / std::max (envelope * halfPi, 0.005f);
    // t is the bass level c over the channel's peak-equivalent level, with the divisor floored at
    // 0.005 so near silence cannot divide by zero; w never exceeds 0.5.
    const float w = 0.5f * smoothStep01 ((0.45f - t) * 4.0f);

    // The weights sqrt(1 - w²) and w have squares summing to 1. Amplitude runs from 0.1 at t = 0
    // to 2.0 at t ≥ 1; t = 0.5 gives 1.9 × 0.5^1.7 + 0.1 ≈ 0.685.
    return { std::sqrt (std::max (1.0f - w * w, 0.0f)) * busy + w * slow, 1.9f * std::pow (saturate01 (t), 1.7f) + 0.1f };
}

float lfoHarmonicTerm (const OpticalCompressorCore& core, float x, ChannelState& s) noexcept
{
    // advanceSlowOscillator reads s.envelope, so audioPathSample must have updated it for this
    // sample before this call.
    const float c = advanceSlowOscillator (core, x, s, s.envelope);
    return slowOscillatorTerm (c, s.lfoInputLow, s.lfoAmplitude, s.lfoShape);
}

float noiseSample (const OpticalCompressorCore& core, ChannelState& s, const BlockCoefficients& b) noexcept
{
    // Returning before advanceNoiseGenerator leaves the xorshift state and its two low-passes
    // frozen in Limit mode.
    if (b.limitMode)
        return 0.0f;

    const float n = advanceNoiseGenerator (core, s);
    return noiseValue (s.envelope * halfPi, s.lfoInputEnvelope, s.noiseLow2, n);
}

float toneFilterSample (const OpticalCompressorCore& core, float v, ChannelState& s) noexcept
{
    return toneFilterStep (core, v, s, toneAmounts (s.envelope));
}

void designHighShelf (float gainDb, float frequency, float slope, float sampleRate, float (&coefficients)[5]) noexcept
{
    const float w0 = 2.0f * 3.1415927f * frequency / sampleRate;
    // A is the square root of the linear gain: 6 dB gives A ≈ 1.41. A slope of 1 makes the
    // radicand in alpha exactly 2, and any slope above 0 and at most 1 keeps it non-negative.
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float cosW0 = std::cos (w0);
    const float alpha = std::sin (w0) / 2.0f * std::sqrt ((A + 1.0f / A) * (1.0f / slope - 1.0f) + 2.0f);
    const float twoSqrtAAlpha = 2.0f * std::sqrt (A) * alpha;

    const float a0 = (A + 1.0f) - (A - 1.0f) * cosW0 + twoSqrtAAlpha;
    coefficients[0] = A * ((A + 1.0f) + (A - 1.0f) * cosW0 + twoSqrtAAlpha) / a0;
    coefficients[1] = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cosW0) / a0;
    coefficients[2] = A * ((A + 1.0f) + (A - 1.0f) * cosW0 - twoSqrtAAlpha) / a0;
    // Entries 3 and 4 are the feedback terms a1 and a2, which shelfStep subtracts.
    coefficients[3] = 2.0f * ((A - 1.0f) - (A + 1.0f) * cosW0) / a0;
    coefficients[4] = ((A + 1.0f) - (A - 1.0f) * cosW0 - twoSqrtAAlpha) / a0;
}

float audioPathSample (const OpticalCompressorCore& core, float x, ChannelState& s, const BlockCoefficients& b,
                       float gr, float g) noexcept
{
    // The envelope goes first because the slow oscillator, the tone amounts and the noise level
    // all read it for this same sample.
    onePole (s.envelope, std::abs (x), core.kEnvelope);
    const float e = s.envelope * halfPi;

    const float w = inputSaturation (x, b);
    float l = gainedSignal (x, w, secondHarmonicFactor (e), g, b);

    if (b.tubeAmount > 0.0f)
    {
        const float m = tubeTerm (l, b);
        const float full = m * b.tubeAmount + l;
        const float u = tubeShare (gr, b);

        // At or above fullTubeShare the whole tube term passes unmatched. Below it, the reduced
        // mix is level-matched to the full one through two envelope followers, which advance only
        // on this branch.
        if (u >= fullTubeShare)
        {
            l = full;
        }
        else
        {
            onePole (s.tubeEnvelopeWet, std::abs (full), core.kTubeMatch);
            const float reduced = b.tubeAmount * u * m + l;
            onePole (s.tubeEnvelopeMixed, std::abs (reduced), core.kTubeMatch);
            l = tubeLevelMatched (reduced, s.tubeEnvelopeWet, s.tubeEnvelopeMixed);
        }
    }

    // The 80 Hz band and its envelope follow the post-tube signal l, not the raw input.
    onePole (s.lfBand, l, core.k80);
    onePole (s.lfBandEnvelope, std::abs (s.lfBand), core.kEnvelope);

    const float base = outputSaturation (l, b);
    const float wLF = lowFrequencyHarmonics (s.lfBand, s.lfBandEnvelope, e, b);

    float aHF = 0.0f;
    if (b.hfTermAmount > 0.0f)
    {
        // The treble band's filters advance only while hfTermAmount is positive, so they keep
        // their last values while the term is off.
        const float above250 = trackTrebleBand (core, x, s);
        // In Limit mode the term follows the channel's own cell, which stays at rest on
        // the linked stereo path.
        aHF = trebleHarmonic (above250, s.hfBandEnvelope, s.hfLevelEnvelope, trebleCellShare (core, s.cell.gainReduction, b), b);
    }

    const float s0 = lfoHarmonicTerm (core, x, s) + (wLF + base) + aHF;
    // Tone filter, then treble shelf, then all-pass; the noise joins after the all-pass but still
    // passes through the DC blocker.
    const float s3 = allpassStep (core, shelfStep (core, toneFilterSample (core, s0, s), s), s);
    const float z = noiseSample (core, s, b) + s3;
    return dcBlockStep (core, z, s);
}
} // namespace tovel
