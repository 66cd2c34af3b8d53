#pragma once

// Checks that the formulas of the block kernels give every lane of a vector the bits they
// give that lane's sample alone. They are compiled once per kernel set, with that set's
// options (KernelLaneChecks.inl): the baseline set's in KernelFormulasTest.cpp, the AVX2
// sets' in files compiled as the AVX2 kernel files are. Those files use nothing of
// GoogleTest or the standard library's inline code, so no copy of it compiled for AVX2
// can stand in for the rest of the test program's (see Float4.h); they report each lane
// that differs through a function of the caller's.

#include "engine/ControlMapping.h"
#include "engine/OpticalCompressorCore.h"

namespace tovel::testing
{
// A lane whose bits differ: the formula, the lane, its first two inputs, what the vector
// gave and what the single sample gave.
struct LaneMismatch
{
    const char* formula;
    int lane;
    float input;
    float other;
    float vector;
    float single;
};

struct LaneChecks
{
    // Prepared at 48 kHz for two channels.
    const OpticalCompressorCore& core;
    // The block coefficients of a few control settings; the checks of special values use
    // the first.
    const BlockCoefficients* coefficients;
    int settings;
    void (*report) (void* context, const LaneMismatch& mismatch) noexcept;
    void* context;
};

// The AVX2 sets' checks, for four and eight lanes: the detector's formulas (with the
// options of DetectKernelAvx2.cpp) and the colouration path's (ColourKernelAvx2.cpp).
// Only for a CPU with AVX2 (and FMA for the colouration).
namespace avx2_test
{
    void checkDetectorLanes (const LaneChecks& checks) noexcept;
}

namespace avx2fma_test
{
    void checkColourationLanes (const LaneChecks& checks) noexcept;
}
} // namespace tovel::testing
