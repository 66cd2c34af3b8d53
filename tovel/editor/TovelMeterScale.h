#pragma once

// The VU meter's printed scale: where a level sits along the scale and at which needle
// angle, plus the easing curve shared by the meter's and the overlay's animations.
//
// Angles are screen angles in radians, measured from the positive x axis and increasing
// clockwise (y grows downwards).

namespace tovel
{
// Scale angle of the -20 dB stop (205 degrees) and the span of the whole scale (128 degrees).
inline constexpr float vuScaleStartAngle = 3.577925f;
inline constexpr float vuScaleSpan = 2.2340214f;

// Lowest and highest printed levels; levels beyond them pin the needle at the stops.
inline constexpr float vuScaleMinDb = -20.0f;
inline constexpr float vuScaleMaxDb = 3.0f;
} // namespace tovel

// Position 0..1 along the printed scale for a level in dB, interpolated linearly between
// the printed marks. Levels are limited to -20..+3 dB; a NaN level gives 1 (full scale).
float dbToScalePosition (float db) noexcept;

// Needle angle for a level in dB: 3.577925 rad at -20 dB, 5.0747194 at 0 dB, 5.8119464 at +3.
float dbToNeedleAngle (float db) noexcept;

// Smooth ease: t limited to 0..1, then t^2 (3 - 2t).
float smoothStep (float t) noexcept;
