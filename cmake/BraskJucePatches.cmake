# Debian's JUCE 7.0.5 with our mends for faults that a saved state handed over by a host can
# reach (cmake/juce-patches, one patch per fault). The package's module folder stays
# untouched: configuring copies it into the build folder, applies the patches to the copy,
# and points every JUCE target of this build at the copy, so that the plug-ins, the tests and
# the Windows bundles all compile the same mended sources, and no translation unit mixes
# files of the two folders. The copy keeps the folder name "modules", which the sanitizer
# ignore lists match. It is made again only when a patch is added, removed or changed, or
# when any file of the package's modules changes (a stamp holds the hashes of both); the
# build configures itself again when either does. Each patch must apply exactly, with no
# offset fuzz: one that no longer fits its lines stops the configure.
#
# Include right after find_package(JUCE): JUCE_MODULES_DIR names the copy from here on.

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
        # patch names a hunk only when it applied it elsewhere than its lines say (an offset).
        if(NOT result EQUAL 0 OR output MATCHES "Hunk #")
            file(REMOVE_RECURSE "${brask_juce_patched_root}")
            message(FATAL_ERROR "${patch} does not apply exactly to JUCE ${JUCE_VERSION}:\n${output}")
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
