# Debian's JUCE 7.0.5 with our mends for faults that a saved state handed over by a host can
# reach (cmake/juce-patches, one patch per fault). The package's module folder stays
# untouched: configuring copies it into the build folder, applies the patches to the copy,
# and points every JUCE target of this build at the copy, so that the plug-ins, the tests and
# the Windows bundles all compile the same mended sources, and no translation unit mixes
# files of the two folders. The copy keeps the folder name "modules", which the sanitizer
# ignore lists match. It is made again only when a patch is added, removed or changed, or
# when any file of the package's modules changes (a stamp holds the hashes of both); the
# build configures itself again when either does. Every line of a patch must match as it
# stands (no fuzz); a hunk may only have moved, as when a newer package adds lines above it,
# and configuring then says which patch applied at an offset. A patch that does not apply
# stops the configure, naming the JUCE files it failed on and how to refresh it, and leaves
# no copy behind.
#
# Include right after find_package(JUCE): JUCE_MODULES_DIR names the copy from here on.

# Reads what patch printed for one patch. "patching file <path>" names the file that the
# lines after it are about; for a file that is not there, patch quotes the patch's header
# instead ("|+++ b/<path>"). Sets <failed> to the files with a hunk that failed or was
# skipped (no such file, or the change is in it already) and <moved> to the hunks that
# applied at an offset, each after its file.
function(brask_juce_read_patch_report report failed moved)
    set(failed_files "")
    set(moved_hunks "")
    set(current "")
    string(REGEX MATCHALL "\n(patching file [^\n]*|can't find file to patch[^\n]*|\\|\\+\\+\\+ [^\n]*|Hunk #[0-9]+ [^\n]*|[0-9]+ out of [0-9]+ hunks? ignored[^\n]*)"
        lines "\n${report}")
    foreach(line IN LISTS lines)
        string(SUBSTRING "${line}" 1 -1 line)
        if(line MATCHES "^patching file '?([^']*)'?$")
            set(current "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^can't find file")
            set(current "")
        elseif(line MATCHES "^\\|\\+\\+\\+ [^/\t]*/([^\t]*)")
            set(current "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^Hunk #[0-9]+ FAILED" OR line MATCHES "^[0-9]+ out of")
            if(NOT current STREQUAL "")
                list(APPEND failed_files "${current}")
            endif()
        elseif(line MATCHES "^Hunk #[0-9]+ succeeded at [0-9]+ \\(offset")
            string(REGEX REPLACE "\\.$" "" line "${line}")
            list(APPEND moved_hunks "${current}: ${line}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES failed_files)
    set(${failed} "${failed_files}" PARENT_SCOPE)
    set(${moved} "${moved_hunks}" PARENT_SCOPE)
endfunction()

# The bounds the patches give JUCE's readers, defined here once for everything this build
# compiles: the patched sources, and the tests, fuzzers and benchmarks that check them.
# - BRASK_JUCE_MAX_BINARY_NESTING: the binary ValueTree reader reads trees, and the var
#   reader arrays, no deeper than this (each counted apart). JUCE's own data does not nest: its
#   private data is one tree of properties. Freeing a tree tells every level of each change
#   below it, so a chain of children ending in many leaves costs in proportion to its depth
#   times its leaves: at 256 levels, a chain within the private data's bound took 0.3 ms.
# - BRASK_JUCE_MAX_PRIVATE_DATA_BYTES: the VST3 client reads no larger private data from the
#   trailer of a component state. JUCE writes 29 bytes.
set(BRASK_JUCE_MAX_BINARY_NESTING 16)
set(BRASK_JUCE_MAX_PRIVATE_DATA_BYTES 1024)
add_compile_definitions(
    BRASK_JUCE_MAX_BINARY_NESTING=${BRASK_JUCE_MAX_BINARY_NESTING}
    BRASK_JUCE_MAX_PRIVATE_DATA_BYTES=${BRASK_JUCE_MAX_PRIVATE_DATA_BYTES})

set(brask_juce_original_modules "${JUCE_MODULES_DIR}")
set(brask_juce_patched_root "${CMAKE_BINARY_DIR}/juce-patched")
set(brask_juce_patched_modules "${brask_juce_patched_root}/modules")

file(GLOB brask_juce_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/cmake/juce-patches/*.patch")
list(SORT brask_juce_patches)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${brask_juce_patches})

# What the copy was made from: the package's version, one hash over the contents of all its
# module files, and the contents of every patch.
file(GLOB_RECURSE brask_juce_sources LIST_DIRECTORIES false "${brask_juce_original_modules}/*")
list(SORT brask_juce_sources)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${brask_juce_sources})
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E sha256sum ${brask_juce_sources}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE brask_juce_source_sums)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot read JUCE's modules in ${brask_juce_original_modules}")
endif()
string(SHA256 brask_juce_sources_hash "${brask_juce_source_sums}")
set(brask_juce_patch_stamp "JUCE ${JUCE_VERSION} from ${brask_juce_original_modules}\nsources ${brask_juce_sources_hash}")
foreach(patch IN LISTS brask_juce_patches)
    file(SHA256 "${patch}" hash)
    get_filename_component(name "${patch}" NAME)
    string(APPEND brask_juce_patch_stamp "\n${name} ${hash}")
endforeach()

set(brask_juce_stamp_file "${brask_juce_patched_root}/stamp")
set(brask_juce_previous_stamp "")
if(EXISTS "${brask_juce_stamp_file}")
    file(READ "${brask_juce_stamp_file}" brask_juce_previous_stamp)
endif()

if(NOT brask_juce_previous_stamp STREQUAL brask_juce_patch_stamp OR NOT EXISTS "${brask_juce_patched_modules}")
    find_program(BRASK_PATCH patch REQUIRED)
    message(STATUS "Copying JUCE's modules into ${brask_juce_patched_modules} and applying our patches")
    file(REMOVE_RECURSE "${brask_juce_patched_root}")
    file(MAKE_DIRECTORY "${brask_juce_patched_root}")
    # cp without -p: the copied files are newer than any object compiled from an earlier
    # copy, so that a patch taken out also rebuilds what it had changed.
    execute_process(
        COMMAND cp -R "${brask_juce_original_modules}" "${brask_juce_patched_modules}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot copy ${brask_juce_original_modules} into ${brask_juce_patched_root}")
    endif()
    foreach(patch IN LISTS brask_juce_patches)
        execute_process(
            COMMAND "${BRASK_PATCH}" -p1 --batch --forward --fuzz=0 --no-backup-if-mismatch -i "${patch}"
            WORKING_DIRECTORY "${brask_juce_patched_modules}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        get_filename_component(name "${patch}" NAME)
        brask_juce_read_patch_report("${output}" brask_juce_failed brask_juce_moved)
        if(NOT result EQUAL 0)
            file(REMOVE_RECURSE "${brask_juce_patched_root}")
            if(brask_juce_failed)
                list(JOIN brask_juce_failed ", " brask_juce_failed)
                set(brask_juce_what "it fails on ${brask_juce_failed}.")
            else()
                # patch stopped without saying which file: name all that the patch changes.
                file(STRINGS "${patch}" brask_juce_changed REGEX "^\\+\\+\\+ [^/ \t]+/")
                list(TRANSFORM brask_juce_changed REPLACE "^\\+\\+\\+ [^/ \t]+/([^\t\r]*).*$" "\\1")
                list(JOIN brask_juce_changed ", " brask_juce_changed)
                set(brask_juce_what "patch stopped (exit status ${result}) on its changes to ${brask_juce_changed}.")
            endif()
            # Indented, CMake prints patch's lines as they are instead of running them together.
            string(STRIP "${output}" output)
            string(REPLACE "\n" "\n  " output "  ${output}")
            message(FATAL_ERROR "${patch} does not apply to JUCE ${JUCE_VERSION}: ${brask_juce_what}\n"
                "patch -p1 --forward --fuzz=0 said:\n${output}\n"
                "Refresh ${name} against the installed JUCE ${JUCE_VERSION} (${brask_juce_original_modules}): "
                "copy that folder, with the patches before this one applied, to a/ and to b/, make the "
                "patch's change again in b/, and replace "
                "${patch} with what `diff -u a/<file> b/<file>` prints for each file it changes; if that "
                "JUCE has the change already, take the patch out of cmake/juce-patches. No patched copy "
                "was kept.")
        endif()
        if(brask_juce_moved)
            list(JOIN brask_juce_moved "; " brask_juce_moved)
            message(STATUS "${name} applied at an offset (its lines unchanged): ${brask_juce_moved}")
        endif()
    endforeach()
    file(WRITE "${brask_juce_stamp_file}" "${brask_juce_patch_stamp}")
endif()

# Every JUCE target names its sources and include folders by absolute path.
get_directory_property(brask_juce_targets BUILDSYSTEM_TARGETS)
foreach(target IN LISTS brask_juce_targets)
    foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES
                     INTERFACE_JUCE_MODULE_PATH INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
        get_target_property(value ${target} ${property})
        if(value)
            string(REPLACE "${brask_juce_original_modules}" "${brask_juce_patched_modules}" value "${value}")
            set_property(TARGET ${target} PROPERTY ${property} "${value}")
        endif()
    endforeach()
endforeach()

set(JUCE_MODULES_DIR "${brask_juce_patched_modules}")
