/*
 * Builds a block's four smoother coefficients from the sample rate and release time.
 */
#include "ExpanderGainPath.h"

#include "EnvelopeTiming.h"

namespace pelmar
{
GainPathCoefficients makeGainPathCoefficients (double sampleRate, float releaseSeconds) noexcept
{
    GainPathCoefficients c;
    // The attacks use fixed times whatever the release mode; processBlock recomputes these only
    // when the rate or release changes.
    c.detectorAttack = coefficientForTime (sampleRate, detectorAttackSeconds);
    c.detectorRelease = coefficientForTime (sampleRate, releaseSeconds);
    c.gainAttack = coefficientForTime (sampleRate, gainAttackSeconds);
    c.gainRelease = coefficientForTime (sampleRate, releaseSeconds);
    return c;
}
} // namespace pelmar
