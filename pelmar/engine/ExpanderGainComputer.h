#pragma once

#include "KernelIsa.h"

namespace pelmar
{
inline namespace PELMAR_KERNEL_ISA
{
// Soft-knee expander gain in dB (0 or below) for a detector level.
//
// Below the threshold the gain follows a smoothstep from 0 to -range across a knee that
// starts 4.5 dB deep (so the first step under the threshold is already a small cut) and
// is range + 9 dB wide; it reaches -range once the level is range + 4.5 dB below the
// threshold. Ducking turns the curve over: -range at and above the threshold, opening
// to 0 dB as the level falls.
inline float computeExpanderGainDb (float thresholdDb, float rangeDb, float levelDb, bool ducking) noexcept
{
    constexpr float kneeOffsetDb = 4.5f;
    constexpr float kneeWideningDb = 9.0f;

    // Every quantity is computed on every call and then selected, without branches, so
    // loops over many levels can vectorise.
    const float depth = thresholdDb - levelDb;
    const float q = (depth + kneeOffsetDb) / (rangeDb + kneeWideningDb);
    const float clamped = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
    const float y = depth > 0.0f ? clamped : 0.0f;

    const float s = (3.0f - 2.0f * y) * y * y;
    const float expansion = -rangeDb * s;
    const float ducked = (1.0f - s) * -rangeDb;

    return ducking ? ducked : expansion;
}
} // namespace PELMAR_KERNEL_ISA
} // namespace pelmar
