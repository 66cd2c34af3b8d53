#include "ExpanderGainPath.h"

#include "Decibels.h"
#include "EnvelopeTiming.h"
#include "ExpanderGainComputer.h"

namespace pelmar
{
GainPathCoefficients makeGainPathCoefficients (double sampleRate, float releaseSeconds) noexcept
{
    GainPathCoefficients c;
    c.detectorAttack = coefficientForTime (sampleRate, detectorAttackSeconds);
    c.detectorRelease = coefficientForTime (sampleRate, releaseSeconds);
    c.gainAttack = coefficientForTime (sampleRate, gainAttackSeconds);
    c.gainRelease = coefficientForTime (sampleRate, releaseSeconds);
    return c;
}

float advanceGainPath (float& detectorEnvelope, float& smoothedGainDb, float detectorPeak,
                       const GainPathSettings& settings, const GainPathCoefficients& coefficients) noexcept
{
    const float envelopeCoefficient = detectorPeak > detectorEnvelope ? coefficients.detectorAttack
                                                                      : coefficients.detectorRelease;
    detectorEnvelope = (1.0f - envelopeCoefficient) * detectorPeak + envelopeCoefficient * detectorEnvelope;

    const float levelDb = levelToDecibels (detectorEnvelope);
    const float targetDb = settings.bypass ? 0.0f
                                           : computeExpanderGainDb (settings.thresholdDb, settings.rangeDb,
                                                                    levelDb, settings.ducking);

    // A rising target means the gain is opening again.
    const float gainCoefficient = targetDb > smoothedGainDb ? coefficients.gainAttack : coefficients.gainRelease;
    smoothedGainDb = (1.0f - gainCoefficient) * targetDb + gainCoefficient * smoothedGainDb;

    return decibelsToLevel (smoothedGainDb);
}
} // namespace pelmar
