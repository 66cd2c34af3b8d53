// The colouration path's block kernel for CPUs with AVX2 and FMA: eight samples at a time,
// products and sums contracted into fused multiply-adds (see CMakeLists.txt). Only called
// once the CPU is known to run it (CoreKernels.cpp). Its formulas round differently from
// the detector's AVX2 file, so their inline copies get a namespace of their own.

#if !defined(__AVX2__) || !defined(__FMA__)
#error "ColourKernelAvx2.cpp needs -mavx2 and -mfma (its options in CMakeLists.txt)"
#endif

#define TOVEL_KERNEL_ISA avx2fma
#define TOVEL_KERNEL_WIDE Float8

#include "ColourKernel.inl"
