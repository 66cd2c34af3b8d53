// The scan that reads input samples that are not finite, or too large for any signal, as
// silence: every instruction set finds one at every position of a channel, whatever its
// length and alignment, and leaves every sample below the bound (denormals, signed zeros,
// the largest magnitudes below 2^20) as it was.

#include "NonFiniteInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

namespace
{
float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

struct Variant
{
    const char* name;
    brask::nonfinite::Scan scan;
};

std::vector<Variant> runnableVariants()
{
    std::vector<Variant> variants { { "baseline", &brask::nonfinite::baseline::scan } };

    if (brask::nonfinite::avx2Supported())
        variants.push_back ({ "avx2", &brask::nonfinite::avx2::scan });

    return variants;
}

// The largest magnitude that still reads as a signal: the float just below 2^20.
const float largestUsable = fromBits (0x497fffffu);

// Usable samples at the edges of what a float holds: every one must stay as it is.
const float finiteEdges[] = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(),
                              largestUsable, -largestUsable, 1.0f, -0.5f };

const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), fromBits (0xffc00001u) /* negative NaN with payload */,
                            fromBits (0x7f800001u) /* signalling NaN */, brask::nonfinite::unusableMagnitude,
                            -brask::nonfinite::unusableMagnitude, -1.0e22f, std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest() };
} // namespace

TEST (NonFiniteInput, EveryScanFindsABadSampleAtEveryPositionAndOffset)
{
    // Lengths around the vector widths and the unrolled steps; offsets into the storage
    // make the channel start unaligned.
    std::vector<float> storage (80);

    for (const auto& variant : runnableVariants())
    for (const int offset : { 0, 1, 3 })
    for (int n = 0; n <= 40; ++n)
    {
        float* x = storage.data() + offset;

        for (int i = 0; i < n; ++i)
            x[i] = finiteEdges[i % std::size (finiteEdges)];

        // Samples just past the channel's end are bad: a scan must not read them.
        for (int i = n; i < n + 8; ++i)
            x[i] = std::numeric_limits<float>::quiet_NaN();

        ASSERT_FALSE (variant.scan (x, n)) << variant.name << ", " << n << " finite samples at offset " << offset;

        for (int position = 0; position < n; ++position)
        for (const float bad : badValues)
        {
            const float kept = x[position];
            x[position] = bad;
            ASSERT_TRUE (variant.scan (x, n)) << variant.name << ", " << bad << " at " << position << " of " << n << ", offset " << offset;
            x[position] = kept;
        }
    }
}

TEST (NonFiniteInput, OnlyTheBadSamplesBecomeSilence)
{
    constexpr int n = 37;
    std::vector<float> left (n), right (n), sidechain (n);

    for (int i = 0; i < n; ++i)
    {
        left[static_cast<size_t> (i)] = finiteEdges[i % std::size (finiteEdges)];
        right[static_cast<size_t> (i)] = 0.25f * static_cast<float> (i);
        sidechain[static_cast<size_t> (i)] = -finiteEdges[i % std::size (finiteEdges)];
    }

    const auto leftBefore = left, rightBefore = right;
    left[0] = badValues[0];
    left[n - 1] = badValues[1];
    sidechain[17] = badValues[3];
    sidechain[30] = -1.0e22f;
    auto sidechainBefore = sidechain;
    sidechainBefore[17] = 0.0f;
    sidechainBefore[30] = 0.0f;

    float* channels[] = { left.data(), right.data(), sidechain.data() };
    EXPECT_TRUE (brask::silenceNonFiniteInput (channels, 3, n));

    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<size_t> (i);
        const float expectedLeft = i == 0 || i == n - 1 ? 0.0f : leftBefore[k];
        EXPECT_EQ (std::memcmp (&left[k], &expectedLeft, sizeof (float)), 0) << "left " << i;
        EXPECT_EQ (std::memcmp (&right[k], &rightBefore[k], sizeof (float)), 0) << "right " << i;
        EXPECT_EQ (std::memcmp (&sidechain[k], &sidechainBefore[k], sizeof (float)), 0) << "sidechain " << i;
    }

    EXPECT_FALSE (brask::silenceNonFiniteInput (channels, 3, n)) << "nothing is left to find";
    EXPECT_FALSE (brask::silenceNonFiniteInput (channels, 3, 0));
    EXPECT_FALSE (brask::silenceNonFiniteInput (nullptr, 0, n));
}
