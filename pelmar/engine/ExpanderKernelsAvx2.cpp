// The expander's kernels for CPUs with AVX2, compiled with -mavx2 and without fused
// multiply-adds (see CMakeLists.txt), so they give the bits of the baseline kernels. Only
// called once the CPU is known to run them (ExpanderKernels.cpp).

#if !defined(__AVX2__)
#error "ExpanderKernelsAvx2.cpp needs -mavx2 (its options in CMakeLists.txt)"
#endif

#define PELMAR_KERNEL_ISA avx2

#include "ExpanderKernelBodies.inl"
