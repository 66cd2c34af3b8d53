/*
 * Checks transferCurveValue, the static gain reduction for a mode, a peak reduction and a level in
 * dB, against worked numbers and against rules for its shape. It then checks the core's transfer
 * table, read directly through the core's public fields. The table is rebuilt only when peak
 * reduction moves (0.0005 keeps it, 0.002 rebuilds) or the mode flips. Its entries lie on the
 * curve at their levels, and TransferTableRows::fill reproduces the curve bit for bit at whole and
 * in-between settings.
 */
#include "EngineTestSignals.h"

#include "engine/OpticalCompressorCore.h"
#include "engine/TransferCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace tovel;
using namespace tovel::testing;

TEST (TovelTransferCurve, WorkedValues)
{
    // The 0 dB case extrapolates the last step: 31.955093 + 3.526334 = 35.481427, the value
    // checked again with a looser tolerance at the end. Limit 100 at -6 dB sums to 39.228463. Comp
    // 45 is the midpoint of rows 40 and 50, 11.664988.
    struct Case { const char* name; bool limit; float peak; float level; float expected; float tolerance; };
    const Case cases[] = {
        { "Comp 100 at -6 dB", false, 100.0f, -6.0f, 31.955093f, 1e-4f },
        { "Comp 100 at 0 dB continues the last segment", false, 100.0f, 0.0f, 31.955093f + (31.955093f - 28.428759f), 1e-3f },
        { "Comp 45 at -12 dB blends rows 40 and 50", false, 45.0f, -12.0f, (10.440989f + 12.888986f) / 2.0f, 1e-4f },
        { "Limit 100 at -6 dB adds the correction", true, 100.0f, -6.0f, 35.62746f + 3.6010034f, 1e-4f },
        { "Comp 30 at -18 dB", false, 30.0f, -18.0f, 1.9003806f, 1e-5f },
        { "Comp 100 at -54 dB is half faded", false, 100.0f, -54.0f, 0.5f * 1.327043f, 1e-5f },
        { "Comp silence", false, 100.0f, -100.0f, 0.0f, 0.0f },
        { "Limit 0 at low levels floors the negative correction", true, 0.0f, -40.0f, 0.0f, 0.0f },
        { "Limit 0 silence", true, 0.0f, -100.0f, 0.0f, 0.0f },
        // The correction rows are not faded below -48 dB, so at peak reduction 70 even
        // silence keeps the correction's first value.
        { "Limit 70 silence keeps the unfaded correction", true, 70.0f, -100.0f, 0.0245194f, 1e-7f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (transferCurveValue (c.limit, c.peak, c.level), c.expected, c.tolerance) << c.name;

    // Restate two of the worked values as rounded figures, with looser tolerances.
    EXPECT_NEAR (transferCurveValue (false, 100.0f, 0.0f), 35.48f, 0.01f);
    EXPECT_NEAR (transferCurveValue (true, 100.0f, -6.0f), 39.228f, 0.001f);
}

TEST (TovelTransferCurve, NeverNegativeAndGrowsWithLevel)
{
    for (const bool limit : { false, true })
    {
        // Steps of 2.5 and 0.5 are exact in float, giving 41 peak settings per mode and 225 levels
        // from -100 to 12 dB.
        for (float peak = 0.0f; peak <= 100.0f; peak += 2.5f)
        {
            float previous = 0.0f;
            for (float level = -100.0f; level <= 12.0f; level += 0.5f)
            {
                const float value = transferCurveValue (limit, peak, level);
                ASSERT_TRUE (std::isfinite (value));
                // ASSERT stops at the first negative or non-finite value.
                ASSERT_GE (value, 0.0f) << limit << " " << peak << " " << level;

                // Above -36 dB the rows rise with level (small dips of the correction
                // rows aside), so the curve compresses more as the input grows.
                if (level > -36.0f && peak >= 20.0f)
                    EXPECT_GE (value, previous - 0.05f) << limit << " " << peak << " " << level;

                previous = value;
            }
        }
    }
}

TEST (TovelTransferCurve, TableRebuiltOnlyWhenPeakMovesOrModeChanges)
{
    OpticalCompressorCore core;
    core.prepareCore (48000.0, 2);
    // Entry 1024 is amplitude 1, which is 0 dBFS, as transferTableLevel (1024) == 0 confirms
    // below.
    const auto probe = [&] { return core.transferTable[1024]; }; // 0 dBFS

    const auto block = [&] (float peak, bool limit) {
        // Sixteen zero samples: the table check runs in processCoreBlock whatever the input.
        float samples[2][16] = {};
        float* channels[2] = { samples[0], samples[1] };
        core.processCoreBlock (channels, 2, 16, controlsFor (peak, 40.0f, limit));
    };

    block (50.0f, false);
    EXPECT_FLOAT_EQ (core.cachedPeakReduction, 50.0f);
    EXPECT_FLOAT_EQ (probe(), transferCurveValue (false, 50.0f, 0.0f));

    block (50.0005f, false);
    // A move of 0.0005 leaves the cached 50 exactly as it was.
    EXPECT_EQ (core.cachedPeakReduction, 50.0f) << "a move below 0.001 keeps the table";

    block (50.002f, false);
    EXPECT_EQ (core.cachedPeakReduction, 50.002f);

    block (50.002f, true);
    EXPECT_TRUE (core.cachedLimitMode);
    EXPECT_FLOAT_EQ (probe(), transferCurveValue (true, 50.002f, 0.0f));

    block (150.0f, true);
    // The cache holds 100, not 150.
    EXPECT_EQ (core.cachedPeakReduction, 100.0f) << "peak reduction is clamped before it is cached";

    core.prepareCore (48000.0, 2);
    // No valid peak reduction equals -1, so the next block must rebuild.
    EXPECT_EQ (core.cachedPeakReduction, -1.0f) << "preparing asks for a rebuild";
}

TEST (TovelTransferCurve, TableEntriesFollowTheCurveAtTheirLevel)
{
    OpticalCompressorCore core;
    core.prepareCore (44100.0, 2);
    float samples[2][1] = {};
    float* channels[2] = { samples[0], samples[1] };
    // A single sample is enough to make the table build for limit mode at 72.
    core.processCoreBlock (channels, 2, 1, controlsFor (72.0f, 40.0f, true));

    struct Entry { int index; float level; };
    // Levels are 20 log10 (i / 1024): entry 1 is -60.206 dB, 512 is -6.0206 dB and 4096 is 12.0412
    // dB; entry 0 is floored at -100 dB.
    const Entry entries[] = { { 0, -100.0f }, { 1, -60.205999f }, { 512, -6.0205999f }, { 1024, 0.0f }, { 4096, 12.041200f } };

    for (const auto& e : entries)
        EXPECT_NEAR (core.transferTable[e.index], transferCurveValue (true, 72.0f, e.level), 1e-4f) << e.index;
}

TEST (TovelTransferCurve, TableFilledFromTheRowsEqualsTheCurveBitForBit)
{
    const auto& rows = TransferTableRows::get();
    // Static storage keeps the table off the stack.
    static float table[transferTableSize];

    std::vector<float> settings;
    // The 101 whole settings from 0 to 100, followed by five values between steps.
    for (int step = 0; step <= 100; ++step)
        settings.push_back (static_cast<float> (step));
    for (const float between : { 0.0005f, 2.5f, 47.25f, 92.7f, 99.999f })
        settings.push_back (between);

    for (const bool limit : { false, true })
    {
        for (const float peak : settings)
        {
            rows.fill (limit, peak, table);

            for (int i = 0; i < transferTableSize; ++i)
            {
                const float expected = transferCurveValue (limit, peak, transferTableLevel (i));
                // memcmp compares bit patterns, which is stricter than ==: 0 and -0 would differ,
                // and so would any two NaNs.
                ASSERT_EQ (std::memcmp (&table[i], &expected, sizeof (float)), 0)
                    << (limit ? "Limit" : "Comp") << " peak " << peak << " entry " << i << ": " << table[i] << " vs " << expected;
            }
        }
    }

    // The level grid is the table's: amplitude i / 1024, floored at -100 dB.
    EXPECT_EQ (transferTableLevel (0), -100.0f);
    EXPECT_EQ (transferTableLevel (1024), 0.0f);
    EXPECT_NEAR (transferTableLevel (4096), 12.0412f, 1e-4f);
}
