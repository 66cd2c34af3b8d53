#!/usr/bin/env bash
# Builds the benchmark suite (Release, in build/bench), runs the plug-in benchmarks and the
# juce::dsp references in alternating rounds, keeps each benchmark's fastest round, and
# prints the cost per frame with the ratios Tovel / juce::dsp::Compressor and
# Pelmar / juce::dsp::NoiseGate for every rate, block size and channel count. Each plug-in
# is timed with each kernel set the CPU runs ("tovel.avx2", "tovel.baseline"): the scan
# for samples that are not finite, which both run over every block, picks its set when
# the code loads, so each set is timed in a process of its own (the baseline set's with
# BRASK_KERNELS=baseline), whose scan is of the same set. The report first names the set a
# host would get.
# The scan both plug-ins run over their input for samples that are not finite is timed
# alone ("scan.<set>/input" for the main channels, ".../input-and-sidechain" with a
# sidechain of as many channels); its "ref" is the cheapest Pelmar regime of the same set
# and format (Pelmar costs less than Tovel), and its ratio is the share of that cost.
#
# Usage: benchmarks/run-benchmarks.sh [rounds] [google-benchmark arguments...]
#   rounds       how many times every benchmark runs (default 3); the minimum counts,
#                which keeps load from other processes out of the figures
#   arguments    passed to every benchmark executable, e.g. --benchmark_min_time=0.5 or
#                --benchmark_filter=48000/512/stereo
#
# Environment: BRASK_BENCH_JOBS (parallel build jobs, default 4), BRASK_BENCH_NO_BUILD=1
# to skip the build.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-3}"
shift || true

build="build/bench"
export CCACHE_BASEDIR="$PWD"

if [[ "${BRASK_BENCH_NO_BUILD:-0}" != 1 ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=OFF -DBRASK_BUILD_BENCHMARKS=ON > /dev/null
    cmake --build "$build" --parallel "${BRASK_BENCH_JOBS:-4}" \
        --target tovel_benchmarks pelmar_benchmarks juce_reference_benchmarks > /dev/null
fi

executables=(
    "$build/benchmarks/juce_reference_benchmarks_artefacts/Release/juce_reference_benchmarks"
    "$build/benchmarks/tovel_benchmarks"
    "$build/benchmarks/pelmar_benchmarks"
)

results="$(mktemp)"
context="$(mktemp)"
trap 'rm -f "$results" "$context"' EXIT

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    for exe in "${executables[@]}"; do
        "$exe" --benchmark_format=csv --benchmark_min_time=0.2 "$@" 2>> "$context" >> "$results"
    done
    # The plug-ins' rows and the scan's time the set the scan picks when the code loads:
    # once more with the baseline set.
    for exe in "$build/benchmarks/tovel_benchmarks" "$build/benchmarks/pelmar_benchmarks"; do
        BRASK_KERNELS=baseline "$exe" --benchmark_format=csv --benchmark_min_time=0.2 "$@" 2> /dev/null >> "$results"
    done
done

# The kernel sets a host would get on this CPU (the rows name the set each timed,
# "<plugin>.<set>").
for plugin in tovel pelmar; do
    chosen="$(sed -n "s/^${plugin}_kernels: *//p" "$context" | head -n 1)"
    [[ -n "$chosen" ]] && echo "$plugin kernels chosen on this CPU: $chosen"
done

# CSV rows: name, iterations, real_time, cpu_time, time_unit, ..., then the user counters
# named in each header line; per_frame is in seconds. Each output line gets a sort key
# (rate, block, channels, group, name) that sort orders and cut removes.
printf "%-20s %-34s %10s %10s %7s %7s\n" "format" "benchmark" "ns/frame" "ref" "ratio" "GR dB"
awk -F, '
    function unquote(s) { gsub(/"/, "", s); return s }
    /^name,/ {
        for (i = 1; i <= NF; ++i) column[unquote($i)] = i
        next
    }
    /^"/ {
        name = unquote($1)
        ns = $(column["per_frame"]) * 1e9
        gr = ("gr_dB" in column) ? $(column["gr_dB"]) : ""
        if (!(name in best) || ns < best[name]) { best[name] = ns; reduction[name] = gr }
    }
    END {
        yardstick["tovel"] = "compressor"; yardstick["pelmar"] = "noisegate"
        group["juce"] = 0; group["tovel"] = 1; group["pelmar"] = 2
        for (name in best) {
            split(name, part, "/")
            if (part[1] == "juce") reference[part[2] "/" part[3] "/" part[4] "/" part[5]] = best[name]
            split(part[1], product, ".")
            if (product[1] == "pelmar") {
                cheapest = product[2] "/" part[3] "/" part[4] "/" part[5]
                if (!(cheapest in pelmarCheapest) || best[name] < pelmarCheapest[cheapest]) pelmarCheapest[cheapest] = best[name]
            }
        }
        group["scan"] = 3
        for (name in best) {
            split(name, part, "/")
            plugin = part[1]
            split(plugin, product, ".")
            format = part[3] "/" part[4] "/" part[5]
            key = sprintf ("%06d %04d %s %d %s %s\t", part[3], part[4], part[5], group[product[1]], part[2], plugin)
            if (plugin == "juce") {
                printf "%s%-20s %-34s %10.2f\n", key, format, plugin "/" part[2], best[name]
            } else if (product[1] == "scan") {
                ref = pelmarCheapest[product[2] "/" format]
                printf "%s%-20s %-34s %10.3f %10.2f %7.4f\n", key, format, plugin "/" part[2], best[name], ref,
                    (ref > 0 ? best[name] / ref : 0)
            } else {
                ref = reference[yardstick[product[1]] "/" format]
                printf "%s%-20s %-34s %10.2f %10.2f %7.2f %7.2f\n", key, format, plugin "/" part[2], best[name], ref,
                    (ref > 0 ? best[name] / ref : 0), reduction[name]
            }
        }
    }
' "$results" | sort | cut -f2-
