// The block kernels for every x86-64 CPU (and any other target): four samples at a time.
// Compiled with -fno-trapping-math and -fno-math-errno (see CMakeLists.txt): neither
// changes a value; they let the compiler select instead of branch and take the square
// root as an instruction.

#define TOVEL_KERNEL_ISA baseline
#define TOVEL_KERNEL_WIDE Float4

#include "DetectKernel.inl"
#include "ColourKernel.inl"
