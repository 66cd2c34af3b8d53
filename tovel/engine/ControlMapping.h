#pragma once

#include "CoreControls.h"

namespace tovel
{
class OpticalCompressorCore;

// Everything the detector, the optical cell and the colouration path need for one block,
// derived from the five controls and the prepared sample rate.
struct BlockCoefficients
{
    bool limitMode = false;
    float mix = 1.0f;                  // wet share 0..1
    float emphasisAmount = 0.0f;       // detector main band: 0 = above 12 Hz, towards above 1.6 kHz
    float lfWeight = 0.0f;             // bass power added to the detector
    float lfRelief = 0.0f;             // how far strong bass lowers the target
    float hfRelief = 0.0f;             // how far strong treble above 4 kHz lowers the target
    float outputGain = 1.0f;           // linear
    float drive = 1.0f;
    float inverseDrive = 1.0f;
    float evenHarmonic = 0.0f;         // squared-term coefficient, never positive
    float outputDrive = 1.0f;
    float inverseOutputDrive = 1.0f;
    float outputClip = 0.0f;
    float tubeAmount = 0.0f;
    float tubeDuckDepth = 0.0f;
    float hfTermAmount = 0.0f;
    float sampleTime = 1.0f / 44100.0f; // seconds
    float attackFastCoeff = 0.0f;
    float attackSlowCoeff = 0.0f;
    float limitReleaseScale = 1.0f;
    float tubeGain = 1.0f;
    float inverseTubeGain = 1.0f;
    float tubeBias = 0.0f;
    float tubeOffset = 0.0f;           // the bias's own output, removed again after the tube
    float evenHarmonicLevelBlend = 0.0f;
};

// Maps the block's controls onto the model's coefficients. Pure: reads only the core's
// sample rate and attack bases.
BlockCoefficients computeBlockCoefficients (const OpticalCompressorCore& core, const CoreControls& controls) noexcept;

// The model's control tables, each a function of peak reduction O and gain R (0..100).
float gainLaw (float gain) noexcept;
float gainLift (float gain) noexcept;
float tubeGainBase (float gain) noexcept;
float tubeBiasCurve (float gain) noexcept;
float tubeReductionDepth (float peakReduction, float gain) noexcept;
float compGainCorrectionA (float peakReduction, float gain) noexcept;
float compGainCorrectionB (float peakReduction, float gain) noexcept;
float limitGainCorrection (float peakReduction, float gain) noexcept;

// Output level in dB relative to the curve of peak reduction 20, which is therefore 0
// at peak reduction 20 for every gain.
float outputLevelCurve (bool limitMode, float peakReduction, float gain) noexcept;
} // namespace tovel
