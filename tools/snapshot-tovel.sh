#!/usr/bin/env bash
# Renders Tovel's editor in its demonstration state into a PNG, without a host:
#   tools/snapshot-tovel.sh [output.png] [meter position 0..2]
# Defaults: build/snapshots/tovel.png and position 2 ("+4dB"). Builds the small snapshot
# host (in build/test) when needed and runs it under a virtual X display.
# The render waits 2500 ms by default so that the lamp and the meter's backlight have
# faded out (the demonstration state shows the unit switched off); set
# TOVEL_UI_SNAPSHOT_DELAY_MS to change that, and TOVEL_UI_SNAPSHOT_DEMO= (empty) to render
# the widgets at the parameters' defaults instead.
set -euo pipefail
cd "$(dirname "$0")/.."

output="$(realpath -m "${1:-build/snapshots/tovel.png}")"
meter="${2:-2}"
build_dir="build/test"

export CCACHE_BASEDIR="$PWD"
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=ON
fi
cmake --build "$build_dir" --parallel 4 --target tovel_snapshot_host

host="$build_dir/tests/tovel/editor/tovel_snapshot_host"

# The screen size sets the editor's initial size (1368 x 456 on a 1920 x 1080 screen).
TOVEL_UI_SNAPSHOT_DEMO="${TOVEL_UI_SNAPSHOT_DEMO-1}" \
TOVEL_UI_SNAPSHOT_METER="$meter" \
TOVEL_UI_SNAPSHOT_DELAY_MS="${TOVEL_UI_SNAPSHOT_DELAY_MS-2500}" \
TOVEL_UI_SNAPSHOT_PATH="$output" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$host" --watchdog-ms 30000 > /dev/null

if [ ! -s "$output" ]; then
    echo "snapshot-tovel: no image was written to $output" >&2
    exit 1
fi
echo "$output"
