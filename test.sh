#!/usr/bin/env bash
# Installs missing Debian packages, builds both plug-ins with every test, and runs the
# tests (under a virtual X display, since some of them open editors).
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
jobs="$(nproc)"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=ON
cmake --build build/test --parallel "$jobs"

cd build/test
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$jobs" --label-exclude soak-long "$@"
