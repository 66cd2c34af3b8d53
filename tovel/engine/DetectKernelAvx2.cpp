// The detector's block kernel for CPUs with AVX2: eight samples at a time. Compiled with
// -mavx2 and without fused multiply-adds (see CMakeLists.txt), so it gives the bits of the
// baseline kernel. Only called once the CPU is known to run it (CoreKernels.cpp).

#if !defined(__AVX2__)
#error "DetectKernelAvx2.cpp needs -mavx2 (its options in CMakeLists.txt)"
#endif

#define TOVEL_KERNEL_ISA avx2
#define TOVEL_KERNEL_WIDE Float8

#include "DetectKernel.inl"
