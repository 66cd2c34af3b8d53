#!/usr/bin/env bash
# Installs missing Debian packages, builds both plug-ins in Release and copies the VST3
# bundles into ~/.vst3.
#
# ./install.sh --windows instead cross-builds the 64-bit Windows bundles with MinGW-w64 and
# puts them into dist/windows-x64 (Tovel.vst3 and "Pelmar Demo.vst3"), to be copied to a
# Windows machine's C:\Program Files\Common Files\VST3.
set -euo pipefail
cd "$(dirname "$0")"

export CCACHE_BASEDIR="$PWD"

if [ "${1:-}" = "--windows" ]; then
    scripts/install-deps.sh windows
    cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=OFF \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/mingw-w64-x86_64.cmake" \
        -DBRASK_VST3_INSTALL_DIR="$PWD/dist/windows-x64"
    cmake --build build/windows
    cmake --install build/windows
    exit 0
fi

# Only what building needs; ./test.sh installs what the tests add.
scripts/install-deps.sh build

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=OFF
cmake --build build/release
cmake --install build/release
