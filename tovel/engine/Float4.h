#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__AVX__)
#include <immintrin.h>
#endif

// The inline formulas of the model live in this inline namespace. The block kernels are
// compiled once per instruction set and floating-point mode (see CoreKernels.h); each such
// source file names the namespace after its set before it includes anything, so its inline
// copies get names of their own and the linker never hands one file's copy to another.
// For the same reason the formulas call no inline function of the standard library, whose
// copies would have one name in every file: they take the library's functions through the
// compiler's built-ins (absolute, squareRoot, hyperbolicTangent, arcTangent below).
#ifndef TOVEL_KERNEL_ISA
#define TOVEL_KERNEL_ISA baseline
#endif

namespace tovel
{
// Four (eight) floats processed together: consecutive samples of one channel in the block
// kernels; two floats: the left and right channel of one frame. Every lane-wise operation
// is the IEEE operation on single floats, so a formula written once for `float` and the
// vectors gives the same bits in every form.
using Float2 = float __attribute__ ((vector_size (8)));
using Int2 = std::int32_t __attribute__ ((vector_size (8)));
using Float4 = float __attribute__ ((vector_size (16)));
using Int4 = std::int32_t __attribute__ ((vector_size (16)));
using Float8 = float __attribute__ ((vector_size (32)));
using Int8 = std::int32_t __attribute__ ((vector_size (32)));

inline namespace TOVEL_KERNEL_ISA
{
template <typename V>
struct VectorTraits
{
    static constexpr bool isFloat = false;
    static constexpr bool isInt = false;
};

template <>
struct VectorTraits<Float2>
{
    static constexpr bool isFloat = true;
    static constexpr bool isInt = false;
    using Int = Int2;
    using Float = Float2;
};

template <>
struct VectorTraits<Int2>
{
    static constexpr bool isFloat = false;
    static constexpr bool isInt = true;
    using Int = Int2;
    using Float = Float2;
};

template <>
struct VectorTraits<Float4>
{
    static constexpr bool isFloat = true;
    static constexpr bool isInt = false;
    using Int = Int4;
    using Float = Float4;
};

template <>
struct VectorTraits<Int4>
{
    static constexpr bool isFloat = false;
    static constexpr bool isInt = true;
    using Int = Int4;
    using Float = Float4;
};

template <>
struct VectorTraits<Float8>
{
    static constexpr bool isFloat = true;
    static constexpr bool isInt = false;
    using Int = Int8;
    using Float = Float8;
};

template <>
struct VectorTraits<Int8>
{
    static constexpr bool isFloat = false;
    static constexpr bool isInt = true;
    using Int = Int8;
    using Float = Float8;
};

template <typename V>
inline constexpr bool isFloatVector = VectorTraits<V>::isFloat;

template <typename V>
inline constexpr bool isIntVector = VectorTraits<V>::isInt;

template <typename V>
using IntVectorOf = typename VectorTraits<V>::Int;

template <typename V>
using FloatVectorOf = typename VectorTraits<V>::Float;

// Lanes of a vector; 1 for a float.
template <typename V>
inline constexpr int lanesOf = static_cast<int> (sizeof (V) / sizeof (float));

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V loadVector (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline void storeVector (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof v);
}

inline Float4 load4 (const float* p) noexcept { return loadVector<Float4> (p); }
inline void store4 (float* p, Float4 v) noexcept { storeVector (p, v); }

inline Float4 broadcast4 (float v) noexcept
{
    return Float4 { v, v, v, v };
}

// The formulas below are written with these, so one text serves floats and vectors; each
// matches the standard function it stands for, NaN behaviour included.

// c ? a : b
inline float select (bool c, float a, float b) noexcept { return c ? a : b; }
inline int select (bool c, int a, int b) noexcept { return c ? a : b; }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V select (IntVectorOf<V> c, V a, V b) noexcept { return c ? a : b; }

template <typename V, std::enable_if_t<isIntVector<V>, int> = 0>
inline V select (V c, V a, V b) noexcept { return c ? a : b; }

// c1 && c2
inline bool both (bool c1, bool c2) noexcept { return c1 && c2; }

template <typename V, std::enable_if_t<isIntVector<V>, int> = 0>
inline V both (V c1, V c2) noexcept { return c1 & c2; }

// std::abs
inline float absolute (float v) noexcept { return __builtin_fabsf (v); }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V absolute (V v) noexcept
{
    IntVectorOf<V> bits;
    std::memcpy (&bits, &v, sizeof bits);
    bits &= 0x7fffffff;
    V r;
    std::memcpy (&r, &bits, sizeof r);
    return r;
}

// std::max (a, b) and std::min (a, b): the first argument unless the comparison says
// otherwise. The vector instructions give their second operand unless theirs says
// otherwise, so max (b, a) and min (b, a) are these functions lane by lane, for NaN and
// signed zeros too; one instruction where a comparison and a blend would be two.
template <typename T>
inline T maximum (T a, T b) noexcept
{
#if defined(__SSE__)
    if constexpr (isFloatVector<T> && lanesOf<T> == 4)
        return reinterpret_cast<T> (_mm_max_ps (reinterpret_cast<__m128> (b), reinterpret_cast<__m128> (a)));
#endif
#if defined(__AVX__)
    if constexpr (isFloatVector<T> && lanesOf<T> == 8)
        return reinterpret_cast<T> (_mm256_max_ps (reinterpret_cast<__m256> (b), reinterpret_cast<__m256> (a)));
#endif
    return select (a < b, b, a);
}

template <typename T>
inline T minimum (T a, T b) noexcept
{
#if defined(__SSE__)
    if constexpr (isFloatVector<T> && lanesOf<T> == 4)
        return reinterpret_cast<T> (_mm_min_ps (reinterpret_cast<__m128> (b), reinterpret_cast<__m128> (a)));
#endif
#if defined(__AVX__)
    if constexpr (isFloatVector<T> && lanesOf<T> == 8)
        return reinterpret_cast<T> (_mm256_min_ps (reinterpret_cast<__m256> (b), reinterpret_cast<__m256> (a)));
#endif
    return select (b < a, b, a);
}

// std::clamp (v, lo, hi) for lo <= hi. For vectors as the maximum of lo and the minimum
// of v and hi: the same lanes (v below lo has v as that minimum), NaN and signed zeros
// included.
template <typename T>
inline T clampTo (T v, float lo, float hi) noexcept
{
    if constexpr (isFloatVector<T> && lanesOf<T> >= 4)
        return maximum (minimum (v, T {} + hi), T {} + lo);
    else
        return select (v < lo, T {} + lo, select (hi < v, T {} + hi, v));
}

// std::sqrt
inline float squareRoot (float v) noexcept { return __builtin_sqrtf (v); }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V squareRoot (V v) noexcept
{
#if defined(__SSE__)
    if constexpr (lanesOf<V> == 4)
        return reinterpret_cast<V> (_mm_sqrt_ps (reinterpret_cast<__m128> (v)));
#endif
#if defined(__AVX__)
    if constexpr (lanesOf<V> == 8)
        return reinterpret_cast<V> (_mm256_sqrt_ps (reinterpret_cast<__m256> (v)));
#endif
    V r;
    for (int lane = 0; lane < lanesOf<V>; ++lane)
        r[lane] = __builtin_sqrtf (v[lane]);
    return r;
}

// std::tanh and std::atan2: the library's functions.
inline float hyperbolicTangent (float v) noexcept { return __builtin_tanhf (v); }
inline float arcTangent (float y, float x) noexcept { return __builtin_atan2f (y, x); }

// table[i] for every lane of i.
template <typename I, std::enable_if_t<isIntVector<I>, int> = 0>
inline FloatVectorOf<I> gatherLanes (const float* table, I i) noexcept
{
#if defined(__AVX2__)
    if constexpr (lanesOf<I> == 8)
        return reinterpret_cast<FloatVectorOf<I>> (_mm256_i32gather_ps (table, reinterpret_cast<__m256i> (i), 4));
#endif
    FloatVectorOf<I> r;
    for (int lane = 0; lane < lanesOf<I>; ++lane)
        r[lane] = table[i[lane]];
    return r;
}

inline bool anyLane (bool c) noexcept { return c; }

// The sign bit of each lane of a comparison's result, lane 0 in bit 0.
template <typename V, std::enable_if_t<isIntVector<V>, int> = 0>
inline int laneMask (V c) noexcept
{
#if defined(__SSE__)
    if constexpr (lanesOf<V> == 4)
        return _mm_movemask_ps (reinterpret_cast<__m128> (c));
#endif
#if defined(__AVX__)
    if constexpr (lanesOf<V> == 8)
        return _mm256_movemask_ps (reinterpret_cast<__m256> (c));
#endif
    int mask = 0;
    for (int lane = 0; lane < lanesOf<V>; ++lane)
        mask |= (c[lane] < 0 ? 1 : 0) << lane;
    return mask;
}

template <typename V, std::enable_if_t<isIntVector<V>, int> = 0>
inline bool anyLane (V c) noexcept
{
    return laneMask (c) != 0;
}

template <typename V, std::enable_if_t<isIntVector<V>, int> = 0>
inline bool allLanes (V c) noexcept
{
    return laneMask (c) == (1 << lanesOf<V>) - 1;
}
} // namespace TOVEL_KERNEL_ISA
} // namespace tovel
