# One compiled copy of the JUCE modules that both plug-ins use, so that a build compiles
# them once instead of once per plug-in. Every module in it compiles to the same code in
# either plug-in: of the plug-in's own macros (JucePlugin_*) they read only switches that
# are off in both (other plug-in formats, a standalone build), and the plug-in's name,
# which juce_gui_basics gives accessibility clients; that one module takes it from
# common/BraskPluginName.h instead, where each plug-in puts it. The library takes the
# plug-ins' own flags (position-independent, hidden symbols) and passes its include folders
# and definitions on, as the plug-in targets would have them from the modules.
add_library(brask_juce STATIC)
brask_juce_defaults(brask_juce)
target_link_libraries(brask_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)
# Debian's JUCE decodes images with the system's libpng and libjpeg, which it links to each
# plug-in target; the library that compiles juce_graphics needs them itself.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(brask_juce PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
target_compile_definitions(brask_juce INTERFACE $<TARGET_PROPERTY:brask_juce,COMPILE_DEFINITIONS>)
target_include_directories(brask_juce INTERFACE $<TARGET_PROPERTY:brask_juce,INCLUDE_DIRECTORIES>)
set_target_properties(brask_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)

# The sanitizer builds compile JUCE at -O0, but its software renderer (juce_graphics) at
# -O1: unoptimised and instrumented, painting took most of the editor tests' time there
# (a third of the asan stage's test time went to one repaint test), for a few seconds more
# of compile time.
if(NOT BRASK_SANITIZE STREQUAL "")
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp" TARGET_DIRECTORY brask_juce
        PROPERTIES COMPILE_OPTIONS ${BRASK_OWN_CODE_SANITIZE_LEVEL})
endif()

# juce_gui_basics reads the plug-in's name from common/BraskPluginName.h.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_gui_basics/juce_gui_basics.cpp" TARGET_DIRECTORY brask_juce PROPERTIES
    COMPILE_DEFINITIONS "JucePlugin_Name=::brask::accessiblePluginName()"
    COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/common/BraskPluginName.h")

# Links a plug-in's shared-code target to the shared modules.
#
# With GCC the plug-in's own sources also share precompiled JUCE headers, made with the
# target's own options and macros: parsing those headers was nine tenths of each file's
# compile time. The kernel files (options of their own, see brask_kernel_source) stay
# outside. Not with clang (the sanitizer builds), for the reason tests/CMakeLists.txt
# gives.
function(brask_link_juce plugin)
    target_link_libraries(${plugin} PRIVATE brask_juce)

    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_precompile_headers(${plugin} PRIVATE
            <juce_audio_processors/juce_audio_processors.h> <juce_gui_basics/juce_gui_basics.h>)
    endif()
endfunction()
