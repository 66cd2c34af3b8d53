#!/usr/bin/env bash
# Builds the editor benchmarks (Release, in build/bench), runs them a few times, keeps each
# benchmark's fastest round and prints its time, its share of the frame it must fit in,
# and the target it is held to. No display is needed: every paint goes into an image.
#
# Usage: benchmarks/editors/run-editor-benchmarks.sh [rounds] [google-benchmark arguments...]
#   rounds       how many times every benchmark runs (default 3); the minimum counts,
#                which keeps load from other processes out of the figures
#   arguments    passed to every executable, e.g. --benchmark_filter=pelmar
#
# Environment: BRASK_BENCH_JOBS (parallel build jobs, default 4), BRASK_BENCH_NO_BUILD=1
# to skip the build.
set -euo pipefail
cd "$(dirname "$0")/../.."

rounds="${1:-3}"
shift || true

build="build/bench"
export CCACHE_BASEDIR="$PWD"
targets=(pelmar_editor_benchmarks tovel_editor_benchmarks)

if [[ "${BRASK_BENCH_NO_BUILD:-0}" != 1 ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=OFF -DBRASK_BUILD_BENCHMARKS=ON > /dev/null
    cmake --build "$build" --parallel "${BRASK_BENCH_JOBS:-4}" --target "${targets[@]}" > /dev/null
fi

results="$(mktemp)"
trap 'rm -f "$results"' EXIT

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    for target in "${targets[@]}"; do
        "$build/benchmarks/editors/$target" --benchmark_format=console --benchmark_color=false "$@" 2> /dev/null >> "$results"
    done
done

# Console rows: name, real time, unit, CPU time, unit, iterations, then the counters as
# name=value (frame_% for paints, MB for memory). The targets: a full paint at the default
# size within 25 % of its frame, a meter or lamp repaint within 5 % of a 60 Hz frame, an
# editor opened in under 150 ms once the process has decoded its images.
printf "%-44s %10s %9s %9s   %s\n" "benchmark" "ms" "frame %" "MB" "target"
awk '
    function toMs(value, unit) { return unit == "ns" ? value / 1e6 : unit == "us" ? value / 1e3 : unit == "s" ? value * 1e3 : value }
    $1 ~ /^(pelmar|tovel)\// && $3 ~ /^(ns|us|ms|s)$/ {
        name = $1
        sub(/\/real_time$/, "", name)
        sub(/\/iterations:[0-9]+/, "", name)
        ms = toMs($2, $3)
        share = ""; mb = ""
        for (i = 7; i <= NF; ++i) {
            if ($i ~ /^frame_%=/) { share = substr($i, 9) }
            if ($i ~ /^MB=/) { mb = substr($i, 4) }
        }
        if (!(name in best) || ms < best[name]) { best[name] = ms; frame[name] = share; memory[name] = mb }
        if (!(name in order)) order[name] = ++count
    }
    END {
        target["pelmar/full_paint/500"] = "frame % < 25"
        target["pelmar/open/warm"] = "ms < 150"
        target["tovel/full_paint/1368"] = "frame % < 25"
        target["tovel/meter_repaint/needle_moving"] = "frame % < 5"
        target["tovel/meter_repaint/backlight_gliding"] = "frame % < 5"
        target["tovel/lamp_repaint/gliding"] = "frame % < 5"
        target["tovel/open/warm"] = "ms < 150"
        for (name in order) sorted[order[name]] = name
        for (i = 1; i <= count; ++i) {
            name = sorted[i]
            verdict = ""
            if (name in target) {
                split(target[name], t, " ")
                value = (t[1] == "ms") ? best[name] : frame[name]
                limit = t[length(t)]
                verdict = target[name] ((value + 0 < limit + 0) ? "  met" : "  MISSED")
            }
            # A memory row times an open and a paint only to have something to measure.
            printf "%-44s %10s %9s %9s   %s\n", name, (name ~ /memory/ ? "" : sprintf ("%.3f", best[name])),
                (frame[name] == "" ? "" : sprintf ("%.1f", frame[name])),
                (memory[name] == "" ? "" : sprintf ("%.2f", memory[name])), verdict
        }
    }
' "$results"
