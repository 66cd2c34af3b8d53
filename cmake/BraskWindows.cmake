# The 64-bit Windows build (cross-compiled with cmake/toolchains/mingw-w64-x86_64.cmake):
# the image libraries JUCE needs there, the module's version resource and the Wine runner
# for the tests.

set(BRASK_WINDOWS_DEPS_DIR "${CMAKE_BINARY_DIR}/windows-deps" CACHE PATH
    "Where the static libpng and libjpeg for Windows are built and kept")

# Debian's JUCE takes zlib, libpng and libjpeg from the system, and links them itself only on
# Linux. zlib comes from libz-mingw-w64-dev; libpng and libjpeg are built here, once per
# version, from Debian's source packages.
execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-windows-deps.sh" "${BRASK_WINDOWS_DEPS_DIR}" "${CMAKE_TOOLCHAIN_FILE}"
    RESULT_VARIABLE brask_deps_result)
if(NOT brask_deps_result EQUAL 0)
    message(FATAL_ERROR "building libpng and libjpeg for Windows failed")
endif()

find_library(BRASK_MINGW_ZLIB NAMES libz.a REQUIRED)
add_library(brask_windows_image_libs INTERFACE)
target_include_directories(brask_windows_image_libs SYSTEM INTERFACE "${BRASK_WINDOWS_DEPS_DIR}/prefix/include")
target_link_libraries(brask_windows_image_libs INTERFACE
    "${BRASK_WINDOWS_DEPS_DIR}/prefix/lib/libpng16.a"
    "${BRASK_WINDOWS_DEPS_DIR}/prefix/lib/libjpeg.a"
    "${BRASK_MINGW_ZLIB}")

# Gives a plug-in's Windows module a version resource with the plug-in's name, maker and
# version, and strips it in Release builds.
function(brask_windows_module plugin)
    get_target_property(BRASK_RC_NAME ${plugin} JUCE_PRODUCT_NAME)
    get_target_property(BRASK_RC_COMPANY ${plugin} JUCE_COMPANY_NAME)
    get_target_property(BRASK_RC_VERSION ${plugin} JUCE_VERSION)

    # "1.8.03" becomes 1,8,3,0: each part a number, four parts.
    string(REPLACE "." ";" parts "${BRASK_RC_VERSION}")
    list(APPEND parts 0 0 0)
    list(SUBLIST parts 0 4 parts)
    set(numbers)
    foreach(part IN LISTS parts)
        math(EXPR number "${part}")
        list(APPEND numbers ${number})
    endforeach()
    string(REPLACE ";" "," BRASK_RC_VERSION_COMMAS "${numbers}")

    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${plugin}_version.rc")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/windows/VersionInfo.rc.in" "${rc}" @ONLY)
    target_sources(${plugin}_VST3 PRIVATE "${rc}")
    target_link_options(${plugin}_VST3 PRIVATE $<$<CONFIG:Release>:-s>)
endfunction()

# Test programs run under Wine; CTest and GoogleTest's discovery call them through this.
set(BRASK_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
configure_file("${CMAKE_SOURCE_DIR}/cmake/windows/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run"
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
