# Instruction-set checks for the kernels that are compiled more than once (per-file flags)
# and chosen at run time.
include(CheckCXXSourceCompiles)

# Sets result to whether the compiler targets x86-64, whatever the host or toolchain file
# calls the processor.
function(brask_target_is_x86_64 result)
    if(NOT DEFINED BRASK_TARGET_X86_64)
        check_cxx_source_compiles("
            #if !defined(__x86_64__) && !defined(_M_X64)
            #error not x86-64
            #endif
            int main() { return 0; }" BRASK_TARGET_X86_64)
    endif()
    set(${result} ${BRASK_TARGET_X86_64} PARENT_SCOPE)
endfunction()
