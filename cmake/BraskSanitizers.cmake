# Sanitizer build flavours. Each flavour is its own build directory, configured with clang
# (see test.sh); the flags apply to every target, JUCE modules included.
#   BRASK_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer (+ LeakSanitizer)
#   BRASK_SANITIZE=realtime  RealtimeSanitizer: functions marked BRASK_NONBLOCKING abort on
#                            any allocation, lock or blocking call
#   BRASK_SANITIZE=thread    ThreadSanitizer: data races between the audio, host and
#                            message threads
#   BRASK_BUILD_FUZZERS=ON   libFuzzer targets; adds coverage instrumentation everywhere so
#                            the address build serves both the test suite and the fuzzers
set(BRASK_SANITIZE "" CACHE STRING "Sanitizer flavour: empty, 'address', 'realtime' or 'thread'")
set_property(CACHE BRASK_SANITIZE PROPERTY STRINGS "" address realtime thread)
option(BRASK_BUILD_FUZZERS "Build the libFuzzer state fuzzers (clang, BRASK_SANITIZE=address)" OFF)

if(NOT BRASK_SANITIZE STREQUAL "" OR BRASK_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "Sanitizer and fuzzer builds need clang (e.g. -DCMAKE_CXX_COMPILER=clang++-22)")
    endif()
    # Frame pointers keep the sanitizers' stack traces complete at -O1.
    add_compile_options(-fno-omit-frame-pointer)
    # JUCE 7.0.5's AudioPluginInstance has a constructor template whose body calls a
    # constructor that no longer exists; it is never instantiated, but clang 19 and later
    # reject it while parsing. Parsing template bodies only on instantiation (as MSVC does)
    # lets those clangs compile JUCE unchanged. The JUCE headers' deprecated literal
    # operators are silenced for the same compilers.
    if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
        add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>
                            $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-literal-operator>)
    endif()
endif()

if(BRASK_SANITIZE STREQUAL "address")
    # UBSan stays recoverable at compile time so that a suppression file can name a single
    # check in a third-party function; test.sh sets halt_on_error so every report fails.
    add_compile_options(-fsanitize=address,undefined
                        "-fsanitize-ignorelist=${CMAKE_SOURCE_DIR}/tests/sanitizers/ubsan-ignore.txt")
    # The shared sanitizer runtime lets the VST3 modules (linked with --no-undefined) and
    # the executables that load them share one runtime.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                    OUTPUT_VARIABLE brask_sanitizer_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-fsanitize=address,undefined -shared-libsan "-Wl,-rpath,${brask_sanitizer_runtime_dir}")
elseif(BRASK_SANITIZE STREQUAL "realtime")
    add_compile_options(-fsanitize=realtime)
    add_link_options(-fsanitize=realtime)
    add_compile_definitions(BRASK_REALTIME_SANITIZER=1)
elseif(BRASK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
elseif(NOT BRASK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown BRASK_SANITIZE '${BRASK_SANITIZE}'")
endif()

# lld links the large instrumented binaries several times faster than the default linker.
if(NOT BRASK_SANITIZE STREQUAL "")
    find_program(BRASK_LLD ld.lld)
    if(BRASK_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

if(BRASK_BUILD_FUZZERS)
    if(NOT BRASK_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "BRASK_BUILD_FUZZERS needs BRASK_SANITIZE=address")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link
                        "-fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/sanitizers/coverage-ignore.txt")
endif()

# The sanitizer builds compile at -O0 (test.sh's Sanitize flags): JUCE and the test files,
# which parse JUCE's headers, are nearly all of the compile time, and the instrumented
# optimiser would add half as much again. The plug-ins' own code (engines and editors) is
# where the tests spend their run time, and costs little to compile, so it is optimised
# lightly: the level is added after a source's own options (the kernel files' instruction
# sets and floating-point modes), which stay. Runs once every target exists.
set(BRASK_OWN_CODE_SANITIZE_LEVEL -O1)

function(brask_collect_targets result directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        brask_collect_targets(more "${subdirectory}")
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

# The project's own source files of `target` (absolute paths): those under the project's
# folder, not generated into the build folder; none for a target that compiles nothing.
function(brask_own_sources result target)
    set(own)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
        get_target_property(sources ${target} SOURCES)
        get_target_property(directory ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cpp|cc|cxx)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${directory}" NORMALIZE OUTPUT_VARIABLE path)
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_project)
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
            if(in_project AND NOT generated)
                list(APPEND own "${path}")
            endif()
        endforeach()
    endif()
    set(${result} ${own} PARENT_SCOPE)
endfunction()

function(brask_optimise_own_sources)
    brask_collect_targets(targets "${CMAKE_SOURCE_DIR}")
    set(tests "${CMAKE_SOURCE_DIR}/tests")
    foreach(target IN LISTS targets)
        brask_own_sources(own ${target})
        foreach(path IN LISTS own)
            cmake_path(IS_PREFIX tests "${path}" NORMALIZE test)
            if(test)
                continue()
            endif()
            get_source_file_property(options "${path}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
            if(NOT options OR NOT BRASK_OWN_CODE_SANITIZE_LEVEL IN_LIST options)
                set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} APPEND PROPERTY
                             COMPILE_OPTIONS ${BRASK_OWN_CODE_SANITIZE_LEVEL})
            endif()
        endforeach()
    endforeach()
endfunction()

if(NOT BRASK_SANITIZE STREQUAL "")
    cmake_language(DEFER CALL brask_optimise_own_sources)
endif()
