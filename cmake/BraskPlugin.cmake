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

# Copies a plug-in's VST3 bundle into the user's VST3 folder on 'cmake --install'.
function(brask_install_vst3 plugin)
    install(DIRECTORY "$<TARGET_GENEX_EVAL:${plugin}_VST3,$<TARGET_PROPERTY:${plugin}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION "${BRASK_VST3_INSTALL_DIR}"
        USE_SOURCE_PERMISSIONS)
endfunction()
