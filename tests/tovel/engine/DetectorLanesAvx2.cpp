// The detector's formulas on four and eight lanes, compiled with the options of
// DetectKernelAvx2.cpp (AVX2, no contraction; see CMakeLists.txt) and with copies of the
// formulas in a namespace of their own.

#if !defined(__AVX2__)
#error "DetectorLanesAvx2.cpp needs the options of DetectKernelAvx2.cpp"
#endif

#define TOVEL_KERNEL_ISA avx2_test

#include "KernelLaneChecks.inl"

namespace tovel::testing::avx2_test
{
void checkDetectorLanes (const LaneChecks& checks) noexcept
{
    checkDetectorFormulas<Float8> (checks);
    checkDetectorFormulas<Float4> (checks);
    checkLaneOperations<Float8> (checks);
    checkLaneOperations<Float4> (checks);
}
} // namespace tovel::testing::avx2_test
