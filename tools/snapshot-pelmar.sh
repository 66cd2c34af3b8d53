#!/usr/bin/env bash
# Renders Pelmar's editor in a demonstration state to a PNG under a virtual X display,
# so anyone can look at the panel without a host.
#
#     tools/snapshot-pelmar.sh [output.png] [width] [--about]
#
# Builds the snapshot program in build/test first (configuring it when needed).
set -euo pipefail
cd "$(dirname "$0")/.."

output="$(realpath -m "${1:-pelmar-editor-snapshot.png}")"
shift || true

export CCACHE_BASEDIR="$PWD"

if [ ! -f build/test/build.ninja ]; then
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=ON
fi

cmake --build build/test --target pelmar_editor_snapshot --parallel 4

xvfb-run -a -s "-screen 0 1920x1080x24" \
    build/test/tests/pelmar/editor/pelmar_editor_snapshot "$output" "$@"
