/*
 * Maps a detector level to an expander or ducking gain in dB through a clamped smoothstep.
 */
#include "ExpanderGainComputer.h"

namespace pelmar
{
namespace
{
    constexpr float kneeOffsetDb = 4.5f;
    constexpr float kneeWideningDb = 9.0f;
}

float computeExpanderGainDb (float thresholdDb, float rangeDb, float levelDb, bool ducking) noexcept
{
    const float depth = thresholdDb - levelDb;
    float y = 0.0f;

    if (depth > 0.0f)
    {
        // Threshold -40, range 20 and level -50 give depth 10, q = 14.5/29 = 0.5 and s = 0.5, so
        // the gain is -10 dB.
        const float q = (depth + kneeOffsetDb) / (rangeDb + kneeWideningDb);
        y = q < 0.0f ? 0.0f : (q > 1.0f ? 1.0f : q);
    }

    const float s = (3.0f - 2.0f * y) * y * y;

    return ducking ? (1.0f - s) * -rangeDb : -rangeDb * s;
}
} // namespace pelmar
