# Checks how cmake/BraskJucePatches.cmake makes and remakes its patched copy of JUCE, on a
# small fake package: two CRLF module files, a patch folder and a tiny project that includes
# the module the way the top-level CMakeLists.txt does. Each group of cases starts from a
# fresh package, patch folder and build folder of its own, so one failure does not carry
# into the next. Silent when every case holds; otherwise fails naming each case that did not.
#
#   cmake -DMODULE=<BraskJucePatches.cmake> -DSCRATCH=<folder> -DGENERATOR=<generator>
#         [-DMAKE_PROGRAM=<build tool>] -P check-juce-patches.cmake

cmake_minimum_required(VERSION 3.22)

foreach(required MODULE SCRATCH GENERATOR)
    if(NOT ${required})
        message(FATAL_ERROR "check-juce-patches.cmake needs -D${required}=...")
    endif()
endforeach()
get_filename_component(MODULE "${MODULE}" ABSOLUTE)
get_filename_component(SCRATCH "${SCRATCH}" ABSOLUTE)
set(generator_arguments -G "${GENERATOR}")
if(MAKE_PROGRAM)
    list(APPEND generator_arguments "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()

set(failures "")

# --- The fake package and its patches -------------------------------------------------------
# No blank lines inside the patches' hunks, so that no context line is a lone space.

set(text_unit [=[
// Text functions of a fake JUCE module.
namespace juce
{
int first()
{
    return 1;
}
int second()
{
    return 2;
}
int third()
{
    return 3;
}
} // namespace juce
]=])

set(core_unit [=[
// The fake module's one compiled unit.
#include "text/juce_Text.cpp"
]=])

# The text of juce_Text.cpp with the given functions' values changed (what the patches do),
# with its first line revised when REVISED is given (a changed package file) and with a line
# above it when ABOVE gives one (a package file that moved the patches' lines), in CRLF.
function(expected_text out)
    cmake_parse_arguments(PARSE_ARGV 1 arg "REVISED" "FIRST;SECOND;THIRD;ABOVE" "")
    set(text "${text_unit}")
    if(DEFINED arg_ABOVE)
        set(text "${arg_ABOVE}\n${text}")
    endif()
    foreach(which FIRST SECOND THIRD)
        if(DEFINED arg_${which})
            string(TOLOWER "${which}" name)
            string(REGEX REPLACE "(int ${name}\\(\\)\n{\n    return )[0-9]+" "\\1${arg_${which}}" text "${text}")
        endif()
    endforeach()
    if(arg_REVISED)
        string(REPLACE "fake JUCE module." "fake JUCE module, revised." text "${text}")
    endif()
    string(REPLACE "\n" "\r\n" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(write_crlf path text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${path}" "${text}")
endfunction()

# One file's part of a patch as JUCE's are kept here: LF header lines, CRLF lines of the
# file's text.
function(patch_part out file hunk_header body)
    string(REPLACE "\n" "\r\n" body "${body}")
    set(${out} "--- a/${file}\n+++ b/${file}\n${hunk_header}\n${body}" PARENT_SCOPE)
endfunction()

function(write_patch path hunk_header body)
    patch_part(part juce_core/text/juce_Text.cpp "${hunk_header}" "${body}")
    file(WRITE "${path}" "${part}")
endfunction()

# first() returns the given value in place of 1.
function(write_first_patch path value)
    write_patch("${path}" "@@ -3,7 +3,7 @@" " {
 int first()
 {
-    return 1;
+    return ${value};
 }
 int second()
 {
")
endfunction()

# third() returns 30; its hunk ends at the end of the file.
function(write_third_patch path)
    write_patch("${path}" "@@ -11,6 +11,6 @@" [=[
 }
 int third()
 {
-    return 3;
+    return 30;
 }
 } // namespace juce
]=])
endfunction()

# second() returns 20. FIRST_CONTEXT replaces the hunk's first context line (a patch that
# fits only with fuzz), HEADER its line numbers (one that fits only at an offset), FILE the
# file it is for. WITH_CORE puts a part that fits juce_core.cpp first (a patch of two files).
function(write_second_patch path)
    cmake_parse_arguments(PARSE_ARGV 1 arg "WITH_CORE" "FIRST_CONTEXT;HEADER;FILE" "")
    if(NOT DEFINED arg_FIRST_CONTEXT)
        set(arg_FIRST_CONTEXT "}")
    endif()
    if(NOT DEFINED arg_HEADER)
        set(arg_HEADER "@@ -7,7 +7,7 @@")
    endif()
    if(NOT DEFINED arg_FILE)
        set(arg_FILE juce_core/text/juce_Text.cpp)
    endif()
    set(core "")
    if(arg_WITH_CORE)
        patch_part(core juce_core/juce_core.cpp "@@ -1,2 +1,2 @@" [=[
-// The fake module's one compiled unit.
+// The fake module's one compiled unit, patched.
 #include "text/juce_Text.cpp"
]=])
    endif()
    patch_part(second "${arg_FILE}" "${arg_HEADER}" " ${arg_FIRST_CONTEXT}
 int second()
 {
-    return 2;
+    return 20;
 }
 int third()
 {
")
    file(WRITE "${path}" "${core}${second}")
endfunction()

# --- One group's fake package, patch folder, project and build folder -----------------------

# Sets package, patches, build, copy and marker for the group and writes its fake package,
# its patches 0001 (first() returns 10) and 0002 (third() returns 30), and its project.
macro(start_group name)
    set(group "${name}")
    set(root "${SCRATCH}/${name}")
    set(package "${root}/package/modules")
    set(project "${root}/project")
    set(patches "${project}/cmake/juce-patches")
    set(build "${root}/build")
    set(copy "${build}/juce-patched/modules")
    set(marker "${copy}/left-by-the-test")
    file(REMOVE_RECURSE "${root}")
    write_crlf("${package}/juce_core/juce_core.cpp" "${core_unit}")
    write_crlf("${package}/juce_core/text/juce_Text.cpp" "${text_unit}")
    write_first_patch("${patches}/0001-first.patch" 10)
    write_third_patch("${patches}/0002-third.patch")
    # One JUCE-like module target, named by absolute paths into the package as JUCE's are.
    file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.22)
project(FakeJucePatches LANGUAGES NONE)
set(JUCE_VERSION 7.0.5)
set(JUCE_MODULES_DIR \"${package}\")
add_library(juce_core INTERFACE)
set_target_properties(juce_core PROPERTIES
    INTERFACE_SOURCES \"\${JUCE_MODULES_DIR}/juce_core/juce_core.cpp\"
    INTERFACE_INCLUDE_DIRECTORIES \"\${JUCE_MODULES_DIR}\")
include(\"${MODULE}\")
get_target_property(sources juce_core INTERFACE_SOURCES)
get_target_property(includes juce_core INTERFACE_INCLUDE_DIRECTORIES)
file(WRITE \"\${CMAKE_BINARY_DIR}/modules-seen.txt\" \"\${JUCE_MODULES_DIR}\\n\${sources}\\n\${includes}\\n\")
")
endmacro()

function(fail what)
    set(failures "${failures}\n[${group}] ${what}" PARENT_SCOPE)
endfunction()

# Runs CMake with the given arguments; sets ran_ok and ran_output.
function(run_cmake)
    execute_process(COMMAND "${CMAKE_COMMAND}" ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        set(ran_ok TRUE PARENT_SCOPE)
    else()
        set(ran_ok FALSE PARENT_SCOPE)
    endif()
    set(ran_output "${output}" PARENT_SCOPE)
endfunction()

macro(configure)
    run_cmake(-S "${project}" -B "${build}" ${generator_arguments})
endmacro()

# A build, which configures again first if a configure input changed.
macro(build_project)
    run_cmake(--build "${build}")
endmacro()

macro(expect_ran step)
    if(NOT ran_ok)
        fail("${step} failed:\n${ran_output}")
    endif()
endmacro()

# Sets copy_ok when the copy's juce_Text.cpp is exactly `expected` and its juce_core.cpp the
# package's. By hashes: file(READ) drops the CRs that the copy must keep.
macro(compare_copy expected)
    set(copy_ok FALSE)
    if(EXISTS "${copy}/juce_core/text/juce_Text.cpp" AND EXISTS "${copy}/juce_core/juce_core.cpp")
        string(SHA256 expected_hash "${expected}")
        file(SHA256 "${copy}/juce_core/text/juce_Text.cpp" copied_text_hash)
        file(SHA256 "${copy}/juce_core/juce_core.cpp" copied_core_hash)
        file(SHA256 "${package}/juce_core/juce_core.cpp" package_core_hash)
        if(copied_text_hash STREQUAL expected_hash AND copied_core_hash STREQUAL package_core_hash)
            set(copy_ok TRUE)
        endif()
    endif()
endmacro()

# After a change to the package or the patch folder, a build alone must bring the copy up to
# date. When it does not, configuring by hand tells whether the build missed the change or
# the stamp did; either way the group goes on from an up-to-date copy where it can.
macro(expect_remade_by_build what expected)
    build_project()
    expect_ran("the build after ${what}")
    compare_copy("${expected}")
    if(NOT copy_ok)
        configure()
        compare_copy("${expected}")
        if(copy_ok)
            fail("${what}: the build did not configure again (the copy was remade only by configuring by hand)")
        else()
            fail("${what}: the copy was not remade, not even by configuring again")
        endif()
    endif()
endmacro()

# A configure that must fail on the patch just added, and leave no half-patched copy behind;
# its message names the patch and then `failed_on` (the JUCE files it fails on, exactly),
# holds patch's own words (matching `detail`) and says to refresh the patch against the
# package. Once the patch is taken out, configuring makes the right copy.
macro(expect_refused patch_name why failed_on detail)
    configure()
    if(ran_ok)
        fail("a patch that ${why} was accepted")
    else()
        # CMake wraps the message's lines.
        string(REGEX REPLACE "[ \t\r\n]+" " " message "${ran_output}")
        string(FIND "${message}" "/${patch_name} does not apply to JUCE 7.0.5: ${failed_on}" names_files)
        string(FIND "${message}" "Refresh ${patch_name} against the installed JUCE 7.0.5 (${package})" says_refresh)
        if(names_files EQUAL -1 OR says_refresh EQUAL -1 OR NOT message MATCHES "${detail}")
            fail("the refusal of a patch that ${why} does not say \"${failed_on}\", patch's \"${detail}\" and to refresh the patch against the package:\n${ran_output}")
        endif()
        if(EXISTS "${copy}")
            fail("a refused patch (${why}) left the copy in place")
        endif()
    endif()
    file(REMOVE "${patches}/${patch_name}")
    configure()
    expect_ran("configuring once the patch that ${why} was taken out")
    expected_text(text FIRST 10 THIRD 30)
    compare_copy("${text}")
    if(NOT copy_ok)
        fail("once the patch that ${why} was taken out, the copy is not the package with the other patches")
    endif()
endmacro()

# --- The cases ------------------------------------------------------------------------------

# The patches apply to the copy, CRLF kept; the package stays as it was; the module target
# and JUCE_MODULES_DIR name the copy; configuring again with nothing changed, or building,
# keeps the copy.
start_group(apply)
file(SHA256 "${package}/juce_core/text/juce_Text.cpp" package_text_hash)
configure()
expect_ran("the first configure")
expected_text(text FIRST 10 THIRD 30)
compare_copy("${text}")
if(NOT copy_ok)
    fail("the copy is not the package with patches 0001 and 0002 applied")
endif()
file(SHA256 "${package}/juce_core/text/juce_Text.cpp" hash)
file(GLOB_RECURSE package_files RELATIVE "${package}" "${package}/*")
list(SORT package_files)
if(NOT hash STREQUAL package_text_hash OR NOT package_files STREQUAL "juce_core/juce_core.cpp;juce_core/text/juce_Text.cpp")
    fail("the package's modules folder changed: ${package_files}")
endif()
file(READ "${build}/modules-seen.txt" seen)
if(NOT seen STREQUAL "${copy}\n${copy}/juce_core/juce_core.cpp\n${copy}\n")
    fail("JUCE_MODULES_DIR and the module target do not name the copy:\n${seen}")
endif()
file(WRITE "${marker}" "")
configure()
expect_ran("configuring again")
build_project()
expect_ran("building")
if(NOT EXISTS "${marker}")
    fail("configuring again with nothing changed made the copy again")
endif()

# Adding, changing and taking out a patch; each time a build alone remakes the copy.
start_group(patch-folder)
configure()
expect_ran("the first configure")
write_second_patch("${patches}/0003-second.patch")
expected_text(text FIRST 10 SECOND 20 THIRD 30)
expect_remade_by_build("adding a patch" "${text}")
write_first_patch("${patches}/0001-first.patch" 11)
expected_text(text FIRST 11 SECOND 20 THIRD 30)
expect_remade_by_build("changing a patch" "${text}")
file(REMOVE "${patches}/0002-third.patch")
expected_text(text FIRST 11 SECOND 20)
expect_remade_by_build("taking a patch out" "${text}")

# A file of the package changes while JUCE_VERSION stays the same: a build alone remakes the
# copy from the new text, with the patches on it.
start_group(package-file)
configure()
expect_ran("the first configure")
expected_text(text FIRST 10 THIRD 30 REVISED)
string(REPLACE "fake JUCE module." "fake JUCE module, revised." revised "${text_unit}")
write_crlf("${package}/juce_core/text/juce_Text.cpp" "${revised}")
expect_remade_by_build("changing a file of the package" "${text}")

# Patches that do not apply, each added to a group's up-to-date copy. Where a patch of two
# files fails on one, the message names that one alone.
# A patch whose first context line no longer matches, which patch's default fuzz would apply.
start_group(fuzz)
configure()
expect_ran("the first configure")
write_second_patch("${patches}/0003-needs-fuzz.patch" FIRST_CONTEXT "// not in the file" WITH_CORE)
expect_refused(0003-needs-fuzz.patch "fits only with fuzz"
    "it fails on juce_core/text/juce_Text.cpp." "Hunk #1 FAILED at 7")

# A change the package has already (patch 0001 again).
start_group(applied-already)
configure()
expect_ran("the first configure")
write_first_patch("${patches}/0003-applied-already.patch" 10)
expect_refused(0003-applied-already.patch "the package has already"
    "it fails on juce_core/text/juce_Text.cpp." "Reversed [(]or previously applied[)] patch detected")

# A patch of two files, the second of which the package does not have.
start_group(missing-file)
configure()
expect_ran("the first configure")
write_second_patch("${patches}/0003-missing-file.patch" FILE juce_core/text/juce_Gone.cpp WITH_CORE)
expect_refused(0003-missing-file.patch "is for a file not in the package"
    "it fails on juce_core/text/juce_Gone.cpp." "can't find file to patch")

# A patch with a context line that lost its leading space: patch stops on it without naming a
# failed hunk, so the message names the files the patch changes.
start_group(malformed)
configure()
expect_ran("the first configure")
write_patch("${patches}/0003-malformed.patch" "@@ -7,7 +7,7 @@" [=[
 }
int second()
 {
-    return 2;
+    return 20;
 }
 int third()
 {
]=])
expect_refused(0003-malformed.patch "is malformed"
    "patch stopped (exit status 2) on its changes to juce_core/text/juce_Text.cpp." "malformed patch at line 5")

# Patches whose lines fit exactly, but elsewhere than their hunks say, apply there.
# A hunk that says it starts three lines above its lines.
start_group(offset-hunk)
configure()
expect_ran("the first configure")
write_second_patch("${patches}/0003-at-offset.patch" HEADER "@@ -4,7 +4,7 @@")
expected_text(text FIRST 10 SECOND 20 THIRD 30)
expect_remade_by_build("adding a patch whose hunk is 3 lines off" "${text}")

# A package update that adds a line above all the patches' hunks.
start_group(offset-package)
configure()
expect_ran("the first configure")
set(above "// A line the package added.")
write_crlf("${package}/juce_core/text/juce_Text.cpp" "${above}\n${text_unit}")
expected_text(text FIRST 10 THIRD 30 ABOVE "${above}")
expect_remade_by_build("a line added at the top of the package's file" "${text}")

if(failures)
    message(FATAL_ERROR "cmake/BraskJucePatches.cmake (${MODULE}):${failures}")
endif()
