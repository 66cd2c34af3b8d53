#pragma once

#include "ChannelState.h"
#include "ControlMapping.h"

namespace tovel
{
class OpticalCompressorCore;

// One output sample of one channel: input saturation, a level-dependent second harmonic,
// the cell's gain and the output level, a tube stage that recedes under heavy gain
// reduction, low-frequency and treble harmonic terms, a slow fourth-harmonic term of the
// bass, tone filters, a treble shelf, an all-pass, a faint noise floor and a DC blocker.
// gr and g are the cell's gain reduction (dB) and linear gain for this sample.
float audioPathSample (const OpticalCompressorCore& core, float x, ChannelState& s, const BlockCoefficients& b,
                       float gr, float g) noexcept;

// A rational tanh approximation, exact library tanh beyond +-3.
float fastTanh (float v) noexcept;

// Faint fourth harmonic of the band below 110 Hz, modulated by a slow oscillator; 0 while
// that band is quieter than 0.01.
float lfoHarmonicTerm (const OpticalCompressorCore& core, float x, ChannelState& s) noexcept;

// Level-dependent hiss; 0 in Limit mode, where the generator also stands still.
float noiseSample (const OpticalCompressorCore& core, ChannelState& s, const BlockCoefficients& b) noexcept;

// A noise row read over the bass-to-level ratio.
float noiseLevelLookup (const float (&row)[7], float ratio) noexcept;

// Level-dependent tone: a lift below 28 Hz, a cut between 120 and 311 Hz, a lift above 13 kHz.
float toneFilterSample (const OpticalCompressorCore& core, float v, ChannelState& s) noexcept;

// High-shelf biquad (b0, b1, b2, a1, a2, normalised by a0) from a gain in dB, a corner
// frequency, a shelf slope and the sample rate, in single precision.
void designHighShelf (float gainDb, float frequency, float slope, float sampleRate, float (&coefficients)[5]) noexcept;
} // namespace tovel
