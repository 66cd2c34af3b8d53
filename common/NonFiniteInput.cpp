#include "NonFiniteInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRASK_SCAN_SSE2 1
#endif

namespace brask
{
namespace nonfinite
{
namespace
{
constexpr std::uint32_t exponentMask = 0x7f800000u;

static_assert (unusableExponentBits == ((127u + 20u) << 23) && unusableMagnitude == 1048576.0f,
               "the bound is 2^20, with a mantissa of zero");

// Whether a sample is not finite or too large: its exponent bits, read as an integer,
// order the magnitudes, and NaN and infinity have the largest.
bool notFinite (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & exponentMask) >= unusableExponentBits;
}

bool scanTail (const float* x, int n) noexcept
{
    bool found = false;

    for (int i = 0; i < n; ++i)
        found |= notFinite (x[i]);

    return found;
}

Scan chooseScan() noexcept
{
    const char* forced = std::getenv ("BRASK_KERNELS");
    if (forced != nullptr && std::strcmp (forced, "baseline") == 0)
        return &baseline::scan;

    return avx2Supported() ? &avx2::scan : &baseline::scan;
}

// Chosen while the code loads (before any block), so the audio thread only reads a
// pointer.
const Scan active = activeScan();
} // namespace

bool baseline::scan (const float* x, int n) noexcept
{
    int i = 0;
    bool found = false;

#if BRASK_SCAN_SSE2
    // Eight samples a step in two independent chains; the lanes are only combined at the
    // end, so the loop has no branch on the data. The exponent bits, with the sign bit
    // cleared, compare as signed integers.
    const __m128i exponent = _mm_set1_epi32 (static_cast<int> (exponentMask));
    const __m128i belowBound = _mm_set1_epi32 (static_cast<int> (unusableExponentBits - 1u));
    __m128i any0 = _mm_setzero_si128();
    __m128i any1 = _mm_setzero_si128();

    for (; i + 8 <= n; i += 8)
    {
        const __m128i v0 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (x + i));
        const __m128i v1 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (x + i + 4));
        any0 = _mm_or_si128 (any0, _mm_cmpgt_epi32 (_mm_and_si128 (v0, exponent), belowBound));
        any1 = _mm_or_si128 (any1, _mm_cmpgt_epi32 (_mm_and_si128 (v1, exponent), belowBound));
    }

    found = _mm_movemask_epi8 (_mm_or_si128 (any0, any1)) != 0;
#endif

    return scanTail (x + i, n - i) || found;
}

#if ! BRASK_HAVE_AVX2_SCAN
bool avx2::scan (const float* x, int n) noexcept
{
    return baseline::scan (x, n);
}
#endif

bool avx2Supported() noexcept
{
#if BRASK_HAVE_AVX2_SCAN
    // The compiler's run-time check also asks the operating system whether it saves the
    // wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#else
    return false;
#endif
}

Scan activeScan() noexcept
{
    static const Scan chosen = chooseScan();
    return chosen;
}
} // namespace nonfinite

bool silenceNonFiniteInput (float* const* channels, int numChannels, int numSamples) noexcept
{
    // Before this file's own initialisation (a call from another file's), the scan that
    // every CPU runs.
    const nonfinite::Scan scan = nonfinite::active != nullptr ? nonfinite::active : &nonfinite::baseline::scan;
    bool found = false;

    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];

        if (x == nullptr || numSamples <= 0 || ! scan (x, numSamples))
            continue;

        found = true;

        for (int i = 0; i < numSamples; ++i)
            if (nonfinite::notFinite (x[i]))
                x[i] = 0.0f;
    }

    return found;
}
} // namespace brask
