#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
#
# Usage: scripts/install-deps.sh [--list] [group...]
#   groups      build    what ./install.sh needs to build the Linux bundles
#               test     what the release, rtsan, tsan and asan stages of ./test.sh add to it
#               windows  what ./install.sh --windows adds to build: the MinGW-w64 cross
#                        compiler, zlib for it, and dpkg-dev to unpack Debian's libpng and
#                        libjpeg sources (scripts/build-windows-deps.sh builds those)
#               win64    what the win64 stage of ./test.sh adds: windows, and Wine to run it
#   no group    build and test
#   --list      prints the packages instead of installing them
set -euo pipefail

# Building both plug-ins (./install.sh); patch applies our mends to a copy of JUCE (cmake/juce-patches).
build_packages=(
    build-essential cmake ninja-build pkg-config ccache patch
    juce-modules-source juce-tools
    zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev
    fonts-dejavu-core fontconfig-config
)
# The test stages (./test.sh): GoogleTest, Google Benchmark, a virtual X display, and clang 22
# with its sanitizer runtimes, lld, and llvm-22 for the symbolizer that matches those runtimes
# (the sanitizers' suppressions match function names, which only a matching symbolizer gives).
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    clang-22 libclang-rt-22-dev lld llvm-22
)
# Cross-building the Windows bundles (./install.sh --windows): the posix-threads flavour of
# MinGW-w64 (JUCE's threads need it), zlib for it, and dpkg-dev, which 'apt-get source' calls
# to unpack the libpng and libjpeg sources; libpng-dev and libjpeg-dev name their versions.
windows_packages=(
    build-essential cmake ninja-build ccache patch juce-modules-source juce-tools
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev
    libpng-dev libjpeg-dev
)
# The win64 test stage: the Windows build with GoogleTest (built from the sources that
# libgtest-dev ships), run under Wine 8 on a virtual X display.
win64_packages=(
    "${windows_packages[@]}"
    googletest libgtest-dev libgmock-dev xvfb xauth wine wine64
)

list=0
groups=()
for argument in "$@"; do
    case "$argument" in
        --list) list=1 ;;
        build | test | windows | win64) groups+=("$argument") ;;
        *)
            echo "unknown group '$argument' (known: build, test, windows, win64)" >&2
            exit 2
            ;;
    esac
done
[ "${#groups[@]}" -eq 0 ] && groups=(build test)

packages=()
for group in "${groups[@]}"; do
    declare -n group_packages="${group}_packages"
    packages+=("${group_packages[@]}")
    unset -n group_packages
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

if [ "$list" -eq 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
