#include "Decibels.h"

#include <cmath>

namespace pelmar
{
float levelToDecibels (float level) noexcept
{
    const float v = minimumLevel > level ? minimumLevel : level;

    // Written as "greater than" so that a NaN level falls through to the floor.
    if (v > 0.0f)
    {
        const float decibels = 20.0f * std::log10 (v);
        return decibels > decibelFloor ? decibels : decibelFloor;
    }

    return decibelFloor;
}

float decibelsToLevel (float decibels) noexcept
{
    return decibels > decibelFloor ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}
} // namespace pelmar
