// The expander's kernels for every x86-64 CPU (and any other target).

#define PELMAR_KERNEL_ISA baseline

#include "ExpanderKernelBodies.inl"
