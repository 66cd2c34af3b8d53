/*
 * Turns time constants into one-pole coefficients and maps release modes to seconds.
 */
#include "EnvelopeTiming.h"

#include <cmath>

namespace pelmar
{
float coefficientForTime (double sampleRate, float seconds) noexcept
{
    // The floor keeps the exponent finite; at 48 kHz, 1 ms gives exp(-1/48) ≈ 0.979.
    const float t = seconds < shortestTimeSeconds ? shortestTimeSeconds : seconds;
    return std::exp (-1.0f / (t * static_cast<float> (sampleRate)));
}

float releaseSecondsForMode (int modeIndex) noexcept
{
    switch (modeIndex)
    {
        case 0:  return 0.035f;
        case 2:  return 0.32f;
        default: return 0.12f;
    }
}
} // namespace pelmar
