#!/usr/bin/env bash
# Installs missing Debian packages, builds both plug-ins in Release and copies the VST3
# bundles into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=OFF
cmake --build build/release
cmake --install build/release
