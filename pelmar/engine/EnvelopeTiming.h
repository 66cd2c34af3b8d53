#pragma once

namespace pelmar
{
// Time constants of the detector envelope and of the gain smoother, in seconds.
inline constexpr float detectorAttackSeconds = 0.0015f;
inline constexpr float gainAttackSeconds = 0.0035f;

// Shortest time constant a one-pole smoother is given; shorter ones are raised to it.
inline constexpr float shortestTimeSeconds = 0.0001f;

// Pole of a one-pole smoother with the given time constant at the given rate:
// y = (1 - c) * x + c * y moves 1 - 1/e of the way to a step in `seconds`.
float coefficientForTime (double sampleRate, float seconds) noexcept;

// Release time of a mode of the release parameter: 0 Fast, 1 Medium, 2 Slow. Any other
// index is treated as Medium.
float releaseSecondsForMode (int modeIndex) noexcept;
} // namespace pelmar
