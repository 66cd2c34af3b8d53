#pragma once

// The inline functions the expander's kernels use live in this inline namespace. The
// kernels are compiled once per instruction set (see ExpanderKernels.h); each such source
// file names the namespace after its instruction set before it includes anything, so its
// inline copies get names of their own and the linker never hands one file's copy to
// another.
#ifndef PELMAR_KERNEL_ISA
#define PELMAR_KERNEL_ISA baseline
#endif
