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

# Compiles `source` of `target` with options of its own (a kernel set's instruction set and
# floating-point mode) and names the namespace its object's symbols must stay in, as
# plug-in:set (tests/kernels/check-kernel-symbols.sh checks every object so named):
#   brask_kernel_source(target source NAMESPACE tovel:avx2 OPTIONS -mavx2 ...)
# In the sanitizer builds the level they give the plug-ins' own code follows the options.
function(brask_kernel_source target source)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAMESPACE" "OPTIONS")
    if(NOT arg_NAMESPACE OR NOT arg_OPTIONS)
        message(FATAL_ERROR "brask_kernel_source(${target} ${source}) needs NAMESPACE and OPTIONS")
    endif()
    set(options ${arg_OPTIONS})
    if(NOT BRASK_SANITIZE STREQUAL "" AND NOT BRASK_OWN_CODE_SANITIZE_LEVEL IN_LIST options)
        list(APPEND options ${BRASK_OWN_CODE_SANITIZE_LEVEL})
    endif()
    set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS ${options})
    # A precompiled header, made with other options, would bring its own code in.
    set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} PROPERTY SKIP_PRECOMPILE_HEADERS ON)

    get_filename_component(name "${source}" NAME)
    string(REPLACE "." "\\." name "${name}")
    set_property(GLOBAL APPEND PROPERTY BRASK_KERNEL_OBJECTS
        "${arg_NAMESPACE}" "$<FILTER:$<TARGET_OBJECTS:${target}>,INCLUDE,/${name}\\.(o|obj)$>")
endfunction()

# The options brask_kernel_source gave `source` (a full path) of `target`, or nothing where
# it gave none (the kernel is not built for this target), for a test compiled as the
# kernel is.
function(brask_kernel_options result target source)
    get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    if(NOT options)
        set(options "")
    endif()
    set(${result} "${options}" PARENT_SCOPE)
endfunction()
