#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tovel
{
// Four floats processed together: four consecutive samples of one channel in the block
// kernels. Every lane-wise operation is the IEEE operation on single floats, so a formula
// written once for both `float` and `Float4` gives the same bits in either form.
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

inline void store4 (float* p, Float4 v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

inline Float4 broadcast4 (float v) noexcept
{
    return Float4 { v, v, v, v };
}

// The formulas below are written with these, so one text serves floats and Float4s; each
// matches the standard function it stands for, NaN behaviour included.

// c ? a : b
inline float select (bool c, float a, float b) noexcept { return c ? a : b; }
inline Float4 select (Int4 c, Float4 a, Float4 b) noexcept { return c ? a : b; }
inline int select (bool c, int a, int b) noexcept { return c ? a : b; }
inline Int4 select (Int4 c, Int4 a, Int4 b) noexcept { return c ? a : b; }

// c1 && c2
inline bool both (bool c1, bool c2) noexcept { return c1 && c2; }
inline Int4 both (Int4 c1, Int4 c2) noexcept { return c1 & c2; }

// std::abs
inline float absolute (float v) noexcept { return std::abs (v); }
inline Float4 absolute (Float4 v) noexcept
{
    Int4 bits;
    std::memcpy (&bits, &v, sizeof bits);
    bits &= 0x7fffffff;
    Float4 r;
    std::memcpy (&r, &bits, sizeof r);
    return r;
}

// std::max (a, b) and std::min (a, b): the first argument unless the comparison says
// otherwise.
template <typename T>
inline T maximum (T a, T b) noexcept { return select (a < b, b, a); }

template <typename T>
inline T minimum (T a, T b) noexcept { return select (b < a, b, a); }

// std::clamp (v, lo, hi)
template <typename T>
inline T clampTo (T v, float lo, float hi) noexcept
{
    return select (v < lo, T {} + lo, select (hi < v, T {} + hi, v));
}

// std::sqrt
inline float squareRoot (float v) noexcept { return std::sqrt (v); }
inline Float4 squareRoot (Float4 v) noexcept
{
#if defined(__SSE__)
    return reinterpret_cast<Float4> (_mm_sqrt_ps (reinterpret_cast<__m128> (v)));
#else
    return Float4 { std::sqrt (v[0]), std::sqrt (v[1]), std::sqrt (v[2]), std::sqrt (v[3]) };
#endif
}

inline bool anyLane (bool c) noexcept { return c; }
inline bool anyLane (Int4 c) noexcept
{
#if defined(__SSE__)
    return _mm_movemask_ps (reinterpret_cast<__m128> (c)) != 0;
#else
    return (c[0] | c[1] | c[2] | c[3]) != 0;
#endif
}

inline bool allLanes (Int4 c) noexcept
{
#if defined(__SSE__)
    return _mm_movemask_ps (reinterpret_cast<__m128> (c)) == 0xf;
#else
    return (c[0] & c[1] & c[2] & c[3]) != 0;
#endif
}
} // namespace tovel
