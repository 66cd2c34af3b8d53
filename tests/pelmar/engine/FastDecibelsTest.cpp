// The gain path's library-free conversions against the library ones they stand in for.

#include "engine/FastDecibels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// Distance in units in the last place between two finite floats of the same sign.
long ulps (float a, float b)
{
    std::int32_t ia, ib;
    std::memcpy (&ia, &a, sizeof ia);
    std::memcpy (&ib, &b, sizeof ib);
    return std::labs (static_cast<long> (ia) - static_cast<long> (ib));
}

TEST (PelmarFastDecibels, LevelToDecibelsWithinTwoUlpsOfTheLibrary)
{
    // Every level from the floor up to well above full scale, on a fine geometric grid.
    for (double level = 1.0e-6; level < 64.0; level *= 1.0007)
    {
        const auto v = static_cast<float> (level);
        const float expected = pelmar::levelToDecibels (v);
        const float got = pelmar::fastLevelToDecibels (v);
        ASSERT_LE (ulps (got, expected), 2) << "level " << v << ": " << got << " vs " << expected;
    }

    EXPECT_EQ (pelmar::fastLevelToDecibels (0.0f), -100.0f);
    EXPECT_EQ (pelmar::fastLevelToDecibels (-1.0f), -100.0f);
    EXPECT_EQ (pelmar::fastLevelToDecibels (1.0f), 0.0f);
}

TEST (PelmarFastDecibels, DecibelsToLevelWithinOneUlpOfTheLibrary)
{
    for (double dB = -99.99; dB < 30.0; dB += 0.0137)
    {
        const auto v = static_cast<float> (dB);
        const float expected = pelmar::decibelsToLevel (v);
        const float got = pelmar::fastDecibelsToLevel (v);
        ASSERT_LE (ulps (got, expected), 1) << v << " dB: " << got << " vs " << expected;
    }

    EXPECT_EQ (pelmar::fastDecibelsToLevel (0.0f), 1.0f);
    EXPECT_EQ (pelmar::fastDecibelsToLevel (-100.0f), 0.0f);
    EXPECT_EQ (pelmar::fastDecibelsToLevel (-200.0f), 0.0f);
    EXPECT_EQ (pelmar::fastDecibelsToLevel (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
} // namespace
