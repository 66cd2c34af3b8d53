// The expander's kernels for CPUs with AVX2, compiled with -mavx2 and without fused
// multiply-adds (see CMakeLists.txt), so they give the bits of the baseline kernels. Only
// called once the CPU is known to run them (ExpanderKernels.cpp).

#define PELMAR_KERNEL_ISA avx2

#include "ExpanderKernelBodies.inl"
