#pragma once

// The inline functions the expander's kernels use live in this inline namespace. The
// kernels are compiled once per instruction set (see ExpanderKernels.h); each such source
// file names the namespace after its instruction set before it includes anything, so its
// inline copies get names of their own and the linker never hands one file's copy to
// another. For the same reason the kernels call no inline function of the standard
// library, whose copies would have one name in every file: they take the library's
// functions through the compiler's built-ins and have their own small helpers.
#ifndef PELMAR_KERNEL_ISA
#define PELMAR_KERNEL_ISA baseline
#endif
