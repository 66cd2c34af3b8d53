#pragma once

namespace pelmar
{
// Soft-knee expander gain in dB (0 or below) for a detector level.
//
// Below the threshold the gain follows a smoothstep from 0 to -range across a knee that
// starts 4.5 dB deep (so the first step under the threshold is already a small cut) and
// is range + 9 dB wide; it reaches -range once the level is range + 4.5 dB below the
// threshold. Ducking turns the curve over: -range at and above the threshold, opening
// to 0 dB as the level falls.
float computeExpanderGainDb (float thresholdDb, float rangeDb, float levelDb, bool ducking) noexcept;
} // namespace pelmar
