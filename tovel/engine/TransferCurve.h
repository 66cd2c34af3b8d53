#pragma once

namespace tovel
{
// The static curve: gain reduction in dB (never negative) for a detector level in dBFS
// at a peak-reduction setting 0..100, in Comp or Limit mode.
float transferCurveValue (bool limitMode, float peakReduction, float levelDb) noexcept;
} // namespace tovel
