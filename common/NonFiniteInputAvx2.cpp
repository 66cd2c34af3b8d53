// The scan for samples that are not finite or too large, for CPUs with AVX2: sixteen
// samples a step.
// Compiled with -mavx2 (see CMakeLists.txt) and only called once the CPU is known to run
// it (NonFiniteInput.cpp). It calls no inline function but the intrinsics, so it leaves
// no copy of shared code that the linker could hand to code for other CPUs.

#if ! defined(__AVX2__)
#error "this file must be compiled with AVX2 enabled (-mavx2)"
#endif

#include "NonFiniteInput.h"

#include <immintrin.h>

namespace brask::nonfinite::avx2
{
bool scan (const float* x, int n) noexcept
{
    // The exponent bits, with the sign bit cleared, compare as signed integers.
    const __m256i exponent = _mm256_set1_epi32 (0x7f800000);
    const __m256i belowBound = _mm256_set1_epi32 (static_cast<int> (unusableExponentBits - 1u));
    __m256i any0 = _mm256_setzero_si256();
    __m256i any1 = _mm256_setzero_si256();
    int i = 0;

    for (; i + 16 <= n; i += 16)
    {
        const __m256i v0 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (x + i));
        const __m256i v1 = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (x + i + 8));
        any0 = _mm256_or_si256 (any0, _mm256_cmpgt_epi32 (_mm256_and_si256 (v0, exponent), belowBound));
        any1 = _mm256_or_si256 (any1, _mm256_cmpgt_epi32 (_mm256_and_si256 (v1, exponent), belowBound));
    }

    const __m256i any = _mm256_or_si256 (any0, any1);
    bool found = _mm256_testz_si256 (any, any) == 0;

    for (; i < n; ++i)
    {
        const __m128i bits = _mm_castps_si128 (_mm_load_ss (x + i));
        found |= _mm_cvtsi128_si32 (_mm_and_si128 (bits, _mm256_castsi256_si128 (exponent))) >= static_cast<int> (unusableExponentBits);
    }

    return found;
}
} // namespace brask::nonfinite::avx2
