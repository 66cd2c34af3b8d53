# Cross-builds 64-bit Windows modules on Debian with MinGW-w64 (g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build/windows -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake
# The posix-threads flavour is the one JUCE needs (std::thread, std::mutex). Everything is
# linked statically, so a module imports nothing but Windows' own system libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRASK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRASK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRASK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BRASK_MINGW_TRIPLE}-windres)
set(CMAKE_AR /usr/bin/${BRASK_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${BRASK_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP /usr/bin/${BRASK_MINGW_TRIPLE}-strip CACHE FILEPATH "")

# Libraries and headers come from the MinGW tree (and the static libraries the build makes
# for itself, which it adds to CMAKE_FIND_ROOT_PATH); programs run on the build machine.
# Packages are looked up both ways: Debian's JUCE package lives in the host's tree and
# declares its juceaide, a build-machine program, at a fixed path.
set(CMAKE_FIND_ROOT_PATH /usr/${BRASK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE CMake package")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
