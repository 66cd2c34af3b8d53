#pragma once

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

// One sample of the expander's gain path: the peak envelope follows the filtered
// detector peak, the gain computer turns its level into a target (0 dB while bypassed,
// so the applied gain recovers while the envelope keeps tracking), and the smoother
// opens with the gain attack and closes with the release. Returns the linear gain.
float advanceGainPath (float& detectorEnvelope, float& smoothedGainDb, float detectorPeak,
                       const GainPathSettings& settings, const GainPathCoefficients& coefficients) noexcept;
} // namespace pelmar
