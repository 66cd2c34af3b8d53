# Warnings as errors for the project's own sources (the test stages turn it on, so that a
# warning never slips in): every source file under the project's folder, tests and tools
# included, whatever its target. JUCE's modules, GoogleTest's sources and the files CMake
# or JUCE generate into the build folder stay outside the rule, and so do the system
# headers the own sources include. Runs once every target exists, after every other
# per-source option is set, and adds to those options.
option(BRASK_WARNINGS_AS_ERRORS "Compile the project's own sources with warnings as errors" OFF)

function(brask_own_sources_warnings_as_errors)
    brask_collect_targets(targets "${CMAKE_SOURCE_DIR}")
    foreach(target IN LISTS targets)
        # A program compiled in units of several files (tests/CMakeLists.txt) holds only
        # own sources, and an option of a file's own would keep it out of the units.
        get_target_property(unity ${target} UNITY_BUILD)
        if(unity)
            target_compile_options(${target} PRIVATE -Werror)
            continue()
        endif()
        brask_own_sources(own ${target})
        foreach(path IN LISTS own)
            set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -Werror)
        endforeach()
    endforeach()
endfunction()

if(BRASK_WARNINGS_AS_ERRORS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        message(FATAL_ERROR "BRASK_WARNINGS_AS_ERRORS knows GCC's and clang's option only")
    endif()
    cmake_language(DEFER CALL brask_own_sources_warnings_as_errors)
endif()
