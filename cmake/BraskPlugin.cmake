# Settings shared by every target that compiles JUCE modules.

if(WIN32)
    # A cross build installs into the source tree, from where the bundles are copied to a
    # Windows machine.
    set(brask_default_vst3_dir "${CMAKE_SOURCE_DIR}/dist/windows-x64")
else()
    set(brask_default_vst3_dir "$ENV{HOME}/.vst3")
endif()
set(BRASK_VST3_INSTALL_DIR "${brask_default_vst3_dir}" CACHE PATH "Where 'cmake --install' puts the VST3 bundles")

# Compile definitions every JUCE target of this project needs on Debian's JUCE 7.
# Keep JUCE_VST3_CAN_REPLACE_VST2=0 fixed forever: it fixes the VST3 class IDs that
# hosts use to find saved instances again.
function(brask_juce_defaults target)
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1)
    if(TARGET brask_windows_image_libs)
        target_link_libraries(${target} PRIVATE brask_windows_image_libs)
    endif()
endfunction()

# Lets a test or tool that links a plug-in's shared-code library include JUCE module
# headers without compiling the modules a second time.
function(brask_use_plugin_code target plugin)
    target_link_libraries(${target} PRIVATE ${plugin})
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:${plugin},INCLUDE_DIRECTORIES>)
endfunction()

# A plug-in's VST3 module code without the module, for programs that drive it as a host does
# but link it in rather than load the bundle (the VST3 state fuzzers and the state
# benchmarks): JUCE's VST3 client compiled as juce_add_plugin compiles it for <plugin>_VST3
# (the wrapper's sources and its JucePlugin_Build_* switches from
# juce_audio_plugin_client_VST3, the plug-in's own JucePlugin_* macros and include folders
# from its shared-code target). Link the OBJECT library `name` together with the shared code.
function(brask_add_vst3_client name plugin)
    add_library(${name} OBJECT)
    brask_use_plugin_code(${name} ${plugin})
    target_link_libraries(${name} PRIVATE juce::juce_audio_plugin_client_VST3)
    set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
endfunction()

# Copies a plug-in's VST3 bundle into the user's VST3 folder on 'cmake --install'.
function(brask_install_vst3 plugin)
    install(DIRECTORY "$<TARGET_GENEX_EVAL:${plugin}_VST3,$<TARGET_PROPERTY:${plugin}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${BRASK_VST3_INSTALL_DIR}"
        USE_SOURCE_PERMISSIONS)
endfunction()

# The static libraries a target links, directly or through other libraries of this build.
function(brask_linked_static_libraries result target)
    set(found)
    get_target_property(libraries ${target} LINK_LIBRARIES)
    foreach(library IN LISTS libraries)
        if(NOT TARGET "${library}")
            continue()
        endif()
        get_target_property(imported ${library} IMPORTED)
        get_target_property(type ${library} TYPE)
        if(NOT imported AND type STREQUAL "STATIC_LIBRARY")
            brask_linked_static_libraries(more ${library})
            list(APPEND found ${library} ${more})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${result} ${found} PARENT_SCOPE)
endfunction()

# Keeps a plug-in module's exports to the VST3 entry points. Every static library linked
# into the module compiles with hidden symbols, as juce_add_plugin sets only for the plug-in's
# own targets: the project's functions are then called directly rather than through the PLT,
# and its inline tables no longer reach the loader as GCC's process-wide unique objects, which
# it shares between all modules that define them (a second build of the same plug-in in
# one host would read the first one's tables) and which keep a module loaded for good. The
# standard library's templates keep default visibility whatever the compiler is told, so on
# Linux a version script leaves only the entry points in the dynamic symbol table. A Windows
# module exports only what is declared dllexport: JUCE's entry points.
function(brask_module_exports plugin)
    brask_linked_static_libraries(libraries ${plugin})
    set_target_properties(${libraries} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        set(script "${CMAKE_SOURCE_DIR}/cmake/linux/vst3-module.ver")
        target_link_options(${plugin}_VST3 PRIVATE "LINKER:--version-script=${script}")
        set_property(TARGET ${plugin}_VST3 APPEND PROPERTY LINK_DEPENDS "${script}")
    endif()
endfunction()
