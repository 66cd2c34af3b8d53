#pragma once

#include "KernelIsa.h"

#include "Decibels.h"
#include "ExpanderGainComputer.h"

namespace pelmar
{
// The four one-pole coefficients of a block; both releases share the release mode's time.
struct GainPathCoefficients
{
    float detectorAttack = 0.0f;
    float detectorRelease = 0.0f;
    float gainAttack = 0.0f;
    float gainRelease = 0.0f;
};

// Block-constant settings of the gain path.
struct GainPathSettings
{
    float thresholdDb = -60.0f;
    float rangeDb = 0.0f;
    bool ducking = false;
    bool bypass = false;
};

// Coefficients for the given rate and release time.
GainPathCoefficients makeGainPathCoefficients (double sampleRate, float releaseSeconds) noexcept;

// The gain path's stages, each one sample. processBlock runs them in separate loops over a
// chunk (so the loops without calls keep their state in registers); advanceGainPath below
// runs them in order for one sample.

inline namespace PELMAR_KERNEL_ISA
{
// The peak envelope follows the filtered detector peak: attack when it rises, release
// when it falls.
//
// Both candidates are computed before the comparison picks one: the same values as
// choosing the coefficient first, with a shorter chain from one sample to the next.
inline void advanceDetectorEnvelope (float& detectorEnvelope, float detectorPeak, const GainPathCoefficients& coefficients) noexcept
{
    const float c = coefficients.detectorAttack;
    const float r = coefficients.detectorRelease;
    const float attacking = (1.0f - c) * detectorPeak + c * detectorEnvelope;
    const float releasing = (1.0f - r) * detectorPeak + r * detectorEnvelope;
    detectorEnvelope = detectorPeak > detectorEnvelope ? attacking : releasing;
}

// The target gain in dB for the envelope's level: 0 dB while bypassed, so the applied
// gain recovers while the envelope keeps tracking.
inline float gainTargetDb (float levelDb, const GainPathSettings& settings) noexcept
{
    return settings.bypass ? 0.0f : computeExpanderGainDb (settings.thresholdDb, settings.rangeDb, levelDb, settings.ducking);
}

// The smoother opens with the gain attack and closes with the release.
// A rising target means the gain is opening again. As with the envelope, both candidates
// are computed before the comparison picks one.
inline void advanceGainSmoother (float& smoothedGainDb, float targetDb, const GainPathCoefficients& coefficients) noexcept
{
    const float c = coefficients.gainAttack;
    const float r = coefficients.gainRelease;
    const float opening = (1.0f - c) * targetDb + c * smoothedGainDb;
    const float closing = (1.0f - r) * targetDb + r * smoothedGainDb;
    smoothedGainDb = targetDb > smoothedGainDb ? opening : closing;
}

// One sample of the expander's gain path: envelope, level, target, smoother. Returns the
// linear gain.
inline float advanceGainPath (float& detectorEnvelope, float& smoothedGainDb, float detectorPeak,
                              const GainPathSettings& settings, const GainPathCoefficients& coefficients) noexcept
{
    advanceDetectorEnvelope (detectorEnvelope, detectorPeak, coefficients);
    advanceGainSmoother (smoothedGainDb, gainTargetDb (levelToDecibels (detectorEnvelope), settings), coefficients);
    return decibelsToLevel (smoothedGainDb);
}
} // namespace PELMAR_KERNEL_ISA
} // namespace pelmar
