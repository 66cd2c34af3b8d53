#pragma once

namespace pelmar
{
// Lowest level the meters and the detector convert, and the decibel value it gives.
inline constexpr float minimumLevel = 0.00001f;
inline constexpr float decibelFloor = -100.0f;

// Decibels of a linear level, never below -100 dB; a level that is not a number also
// reads as -100 dB.
float levelToDecibels (float level) noexcept;

// Linear factor of a decibel value; -100 dB and below (and a value that is not a
// number) give exactly 0.
float decibelsToLevel (float decibels) noexcept;
} // namespace pelmar
