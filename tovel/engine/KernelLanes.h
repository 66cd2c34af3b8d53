#pragma once

// Included by the block kernels' sources after they name their instruction set
// (TOVEL_KERNEL_ISA) and their widest vector (TOVEL_KERNEL_WIDE).

#include "Float4.h"

namespace tovel::kernels::TOVEL_KERNEL_ISA
{
using Wide = TOVEL_KERNEL_WIDE;

// Runs f (i, tag) over 0 .. m - 1: with a Wide tag while a whole vector of samples
// remains, then a Float4 tag, then a float tag for the rest. One formula text serves all.
template <typename F>
inline void forLanes (int m, F&& f) noexcept
{
    int i = 0;
    if constexpr (lanesOf<Wide> > 4)
        for (; i + lanesOf<Wide> <= m; i += lanesOf<Wide>)
            f (i, Wide {});
    for (; i + 4 <= m; i += 4)
        f (i, Float4 {});
    for (; i < m; ++i)
        f (i, 0.0f);
}

// out[2i] = a[i] and out[2i + 1] = b[i] for i < m, four frames at a time.
inline void interleavePair (const float* a, const float* b, float* out, int m) noexcept
{
    int i = 0;
    for (; i + 4 <= m; i += 4)
    {
        const Float4 va = load4 (a + i), vb = load4 (b + i);
        store4 (out + 2 * i, __builtin_shufflevector (va, vb, 0, 4, 1, 5));
        store4 (out + 2 * i + 4, __builtin_shufflevector (va, vb, 2, 6, 3, 7));
    }
    for (; i < m; ++i)
    {
        out[2 * i] = a[i];
        out[2 * i + 1] = b[i];
    }
}

// a[i] = in[2i] and b[i] = in[2i + 1] for i < m, four frames at a time.
inline void deinterleavePair (const float* in, float* a, float* b, int m) noexcept
{
    int i = 0;
    for (; i + 4 <= m; i += 4)
    {
        const Float4 v0 = load4 (in + 2 * i), v1 = load4 (in + 2 * i + 4);
        store4 (a + i, __builtin_shufflevector (v0, v1, 0, 2, 4, 6));
        store4 (b + i, __builtin_shufflevector (v0, v1, 1, 3, 5, 7));
    }
    for (; i < m; ++i)
    {
        a[i] = in[2 * i];
        b[i] = in[2 * i + 1];
    }
}

inline float loadAs (const float* p, float) noexcept { return *p; }
inline void storeTo (float* p, float v) noexcept { *p = v; }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V loadAs (const float* p, V) noexcept { return loadVector<V> (p); }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline void storeTo (float* p, V v) noexcept { storeVector (p, v); }
} // namespace tovel::kernels::TOVEL_KERNEL_ISA
