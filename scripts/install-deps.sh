#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
#
# Usage: scripts/install-deps.sh [group...]
#   no group    what ./install.sh and every stage of ./test.sh need
#   --list      prints the packages instead of installing them
set -euo pipefail

# Building both plug-ins (./install.sh).
build_packages=(
    build-essential cmake ninja-build pkg-config ccache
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

packages=("${build_packages[@]}" "${test_packages[@]}")

if [ "${1:-}" = "--list" ]; then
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
