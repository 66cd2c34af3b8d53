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

inline float loadAs (const float* p, float) noexcept { return *p; }
inline void storeTo (float* p, float v) noexcept { *p = v; }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline V loadAs (const float* p, V) noexcept { return loadVector<V> (p); }

template <typename V, std::enable_if_t<isFloatVector<V>, int> = 0>
inline void storeTo (float* p, V v) noexcept { storeVector (p, v); }
} // namespace tovel::kernels::TOVEL_KERNEL_ISA
