#pragma once

#include "ChannelState.h"
#include "ColourationFormulas.h"
#include "OpticalCompressorCore.h"

#include <cmath>
#include <cstdint>

// The colouration path's recursive steps: one sample of each of its filters and
// generators, shared by the per-sample path and the block kernels.
namespace tovel::colouration
{
// Every 32nd loud sample: the slow oscillator's shape and amplitude from its phase, its
// phase offset and the bass's share c of the level (sines and a power, hence out of line).
struct SlowOscillatorShape
{
    float shape;
    float amplitude;
};

SlowOscillatorShape recomputeSlowOscillator (float phase, float phaseOffset, float envelope, float c) noexcept;

inline namespace TOVEL_KERNEL_ISA
{
// A one-pole s tracking v with coefficient k (for a float, or lane by lane).
template <typename T>
inline void onePole (T& s, T v, float k) noexcept
{
    s += (v - s) * k;
}

// The steps below take the channel's state, or any structure with the fields they use
// (the block kernels keep small local copies, which stay in registers). Those written for
// a value type T run one channel with floats, or both channels of a frame in the lanes
// of a Float2.

// The treble band's filter and envelopes; returns the sample's part above 250 Hz.
template <typename T, typename State>
inline T trackTrebleBand (const OpticalCompressorCore& core, T x, State& s) noexcept
{
    onePole (s.hfLow250, x, core.k250);
    const T above250 = x - s.hfLow250;
    onePole (s.hfBandEnvelope, absolute (above250), core.kHfEnvelope);
    onePole (s.hfLevelEnvelope, absolute (x), core.kHfEnvelope);
    return above250;
}

// The treble term's dependence on the channel's own cell: in Limit mode it shrinks with
// that cell's gain.
inline float trebleCellShare (const OpticalCompressorCore& core, float cellGainReduction, const BlockCoefficients& b) noexcept
{
    return b.limitMode ? 0.35f + 0.65f * core.gainFromTable (cellGainReduction) : 1.0f;
}

// The slow oscillator's phase offset comes from how the program starts: the first two
// samples that are not (near) silent.
template <typename State>
inline void takeSlowOscillatorOffset (float x, State& s) noexcept
{
    if (s.phaseOffsetSet)
        return;

    if (! s.firstSampleSeen)
    {
        s.firstSample = x;
        s.firstSampleSeen = true;
    }
    else if (absolute (s.firstSample) + absolute (x) > 0.0001f)
    {
        s.lfoPhaseOffset = arcTangent (s.firstSample, x - s.firstSample);
        s.phaseOffsetSet = true;
    }
    else
    {
        s.firstSample = x;
    }
}

// The slow oscillator's input band: its low-pass and envelope (for a float, or both
// channels' lanes); returns the band's peak-equivalent level c.
template <typename T, typename State>
inline T trackSlowOscillatorInput (const OpticalCompressorCore& core, T x, State& s) noexcept
{
    onePole (s.lfoInputLow, x, core.k110);
    onePole (s.lfoInputEnvelope, absolute (s.lfoInputLow), core.kLfoEnvelope);
    return s.lfoInputEnvelope * halfPi;
}

// While the band's level c is at least 0.01: the oscillator's phase and, every 32nd such
// call, its shape (which reads the audio path's envelope, already updated for this sample).
template <typename State>
inline void advanceSlowOscillatorPhase (const OpticalCompressorCore& core, float c, State& s, float envelope) noexcept
{
    if (c < 0.01f)
        return;

    constexpr float twoPi = 6.2831855f;
    s.lfoPhase += core.lfoIncrement;
    if (s.lfoPhase >= twoPi)
        s.lfoPhase -= twoPi;

    // The sines and the power are evaluated on every 32nd call only.
    const auto countdown = s.lfoCountdown;
    s.lfoCountdown = countdown - 1;

    if (countdown <= 0)
    {
        const auto shape = recomputeSlowOscillator (s.lfoPhase, s.lfoPhaseOffset, envelope, c);
        s.lfoShape = shape.shape;
        s.lfoAmplitude = shape.amplitude;
        s.lfoCountdown = 31;
    }
}

// The slow oscillator for sample x: its phase offset, its input band and, while that
// band's level c is at least 0.01, its phase and shape. Returns c; the term itself is
// slowOscillatorTerm (c, lfoInputLow, lfoAmplitude, lfoShape).
template <typename State>
inline float advanceSlowOscillator (const OpticalCompressorCore& core, float x, State& s, float envelope) noexcept
{
    takeSlowOscillatorOffset (x, s);
    const float c = trackSlowOscillatorInput (core, x, s);
    advanceSlowOscillatorPhase (core, c, s, envelope);
    return c;
}

// The noise generator: a 32-bit xorshift, uniform in -1..1, and its two 150 Hz low-passes.
// Returns the white sample.
template <typename State>
inline float advanceNoiseGenerator (const OpticalCompressorCore& core, State& s) noexcept
{
    auto v = s.noiseState;
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    s.noiseState = v;
    const float n = static_cast<float> (v & 0xFFFFFFu) / 8388607.5f - 1.0f;

    onePole (s.noiseLow1, n, core.k150);
    onePole (s.noiseLow2, s.noiseLow1, core.k150);
    return n;
}

// Level-dependent tone: a lift below 28 Hz, a cut between 120 and 311 Hz, a lift above 13 kHz.
template <typename T, typename State>
inline T toneFilterStep (const OpticalCompressorCore& core, T v, State& s, const ToneAmounts<T>& a) noexcept
{
    onePole (s.toneLow1, v, core.kTone1);
    const T f = s.toneLow1 * a.lowLift + v;

    onePole (s.toneLow2, f, core.kTone2);
    onePole (s.toneLow3, f, core.kTone3);
    const T m = (s.toneLow3 - s.toneLow2) * a.midBand + f;

    onePole (s.toneLow4, m, core.kTone4);
    return (m - s.toneLow4) * a.topLift + m;
}

// Treble shelf, transposed direct form II.
template <typename T, typename State>
inline T shelfStep (const OpticalCompressorCore& core, T s1, State& s) noexcept
{
    const auto& c = core.shelfCoefficients;
    const T s2 = c[0] * s1 + s.shelfState1;
    s.shelfState1 = c[1] * s1 - c[3] * s2 + s.shelfState2;
    s.shelfState2 = c[2] * s1 - c[4] * s2;
    return s2;
}

// First-order all-pass, unless the rate leaves it passing its input.
template <typename T, typename State>
inline T allpassStep (const OpticalCompressorCore& core, T s2, State& s) noexcept
{
    if (core.allpassPassThrough)
        return s2;

    const float a = core.allpassCoefficient;
    const T s3 = a * s2 + s.allpassInput - a * s.allpassOutput;
    s.allpassInput = s2;
    s.allpassOutput = s3;
    return s3;
}

// DC blocker at 0.88 Hz.
template <typename T, typename State>
inline T dcBlockStep (const OpticalCompressorCore& core, T z, State& s) noexcept
{
    onePole (s.dcState, z, core.kDcBlock);
    return z - s.dcState;
}
} // namespace TOVEL_KERNEL_ISA
} // namespace tovel::colouration
