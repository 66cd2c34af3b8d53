#!/usr/bin/env bash
# Checks that a change to the editors' painting draws the same pixels as an earlier
# commit: renders each editor's snapshot set (tools/editor_snapshots) from the earlier
# commit's code and from the working tree's, and compares them file by file.
#
#     tools/editor-snapshot-diff.sh <earlier-commit> [tolerance-levels] [plug-in...]
#
#   tolerance-levels  how many levels (0..255) a channel may differ by (default 0); a
#                     rescaled image whose resampling order changed differs by a few
#   plug-in           pelmar and/or tovel (default: every snapshot program the working
#                     tree has)
#
# The earlier commit is exported with git archive into a temporary folder (no worktree
# is registered) and the snapshot programs of the working tree are built against it, so
# they use nothing but the editors' public interfaces. The About panel shows its build
# time, so Pelmar's "about" snapshots always differ in that row.
# Snapshots are kept in build/snapshots/{before,after}/<plug-in>; a run replaces those of
# the plug-ins it renders only. No display is needed: every paint goes into an image.
set -euo pipefail
cd "$(dirname "$0")/.."

base="${1:?usage: tools/editor-snapshot-diff.sh <earlier-commit> [tolerance-levels] [plug-in...]}"
tolerance="${2:-0}"
shift $(( $# >= 2 ? 2 : 1 ))
plugins=("$@")
[[ ${#plugins[@]} -gt 0 ]] || plugins=(pelmar tovel)
for plugin in "${plugins[@]}"; do
    case "$plugin" in
        pelmar | tovel) ;;
        *) echo "unknown plug-in '$plugin' (pelmar or tovel)" >&2; exit 2 ;;
    esac
done

jobs="${BRASK_SNAPSHOT_JOBS:-4}"
root="$PWD"
out="$root/build/snapshots"
# Only the chosen plug-ins' snapshots are replaced; another plug-in's from an earlier run stay.
for plugin in "${plugins[@]}"; do
    rm -rf "$out/before/$plugin" "$out/after/$plugin"
done
mkdir -p "$out/before" "$out/after"

earlier="$(mktemp -d)"
trap 'rm -rf "$earlier"' EXIT
git archive "$base" | tar -x -C "$earlier"

# The earlier tree gets the current snapshot programs and the window emulation they use.
rm -rf "$earlier/tools/editor_snapshots"
cp -r tools/editor_snapshots "$earlier/tools/"
cp tests/EditorWindowEmulation.h "$earlier/tests/"
grep -q editor_snapshots "$earlier/tools/CMakeLists.txt" || echo 'add_subdirectory(editor_snapshots)' >> "$earlier/tools/CMakeLists.txt"

build_and_write() {
    local tree="$1" folder="$2"
    (
        cd "$tree"
        export CCACHE_BASEDIR="$tree"
        cmake -S . -B build/snapshots-build -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DBRASK_BUILD_TESTS=OFF -DBRASK_BUILD_TOOLS=ON > /dev/null
        for plugin in "${plugins[@]}"; do
            if [[ -f "$plugin/editor/CMakeLists.txt" ]]; then
                cmake --build build/snapshots-build --parallel "$jobs" --target "${plugin}_editor_snapshots" > /dev/null
                "build/snapshots-build/tools/editor_snapshots/${plugin}_editor_snapshots" write "$folder/$plugin"
            fi
        done
    )
}

echo "before: $base"
build_and_write "$earlier" "$out/before"
echo "after: working tree"
build_and_write "$root" "$out/after"

status=0
for plugin in "${plugins[@]}"; do
    program="build/snapshots-build/tools/editor_snapshots/${plugin}_editor_snapshots"
    if [[ -x "$program" ]]; then
        echo "== $plugin (tolerance $tolerance levels)"
        "$program" compare "$out/before/$plugin" "$out/after/$plugin" "$tolerance" || status=1
    fi
done
exit $status
