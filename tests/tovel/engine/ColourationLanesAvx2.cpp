// The colouration path's formulas on four and eight lanes, compiled with the options of
// ColourKernelAvx2.cpp (AVX2, fused multiply-adds; see CMakeLists.txt) and with copies of
// the formulas in a namespace of their own.

#if !defined(__AVX2__) || !defined(__FMA__)
#error "ColourationLanesAvx2.cpp needs the options of ColourKernelAvx2.cpp"
#endif

#define TOVEL_KERNEL_ISA avx2fma_test
#define TOVEL_LANE_CHECKS_FUSED 1

#include "KernelLaneChecks.inl"

namespace tovel::testing::avx2fma_test
{
void checkColourationLanes (const LaneChecks& checks) noexcept
{
    checkColourationFormulas<Float8> (checks);
    checkColourationFormulas<Float4> (checks);
    checkLaneOperations<Float8> (checks);
    checkLaneOperations<Float4> (checks);
    checkColourationSpecialValues<Float8> (checks);
    checkColourationSpecialValues<Float4> (checks);
}
} // namespace tovel::testing::avx2fma_test
