#!/usr/bin/env bash
# Builds the state benchmarks (Release, in build/bench), runs both plug-ins' programs in
# alternating rounds, keeps each benchmark's fastest round, and prints per plug-in and
# shape the time IComponent::setState takes for states of about 1, 4 and 16 MB, with the
# ratios 4 MB / 1 MB and 16 MB / 1 MB: a restore whose time grows linearly with the state
# gives about 4 and 16 (less when a fixed cost, such as parsing the valid part of the
# state, weighs in at 1 MB), one that grows with the square 16 and 256. A 16/1 ratio above
# 20 is marked. "(stream copy)" is the copying every restore does before the plug-in sees
# the state (the host's stream, JUCE's block), and 16MB/copy a shape's time at 16 MB over
# that copy's: about 1 for a state that is refused or left unread. Every state of megabytes
# is restored from memory, out of the caches, as the copies of 1 MB would otherwise stay in
# them and those of 16 MB not. Then the valid state's time, and the costliest states the
# bounds let through to the parsers: restored over and over, and 100 in a row with names
# never seen before (a slowest restore above twice the first is marked).
#
# Usage: benchmarks/run-state-benchmarks.sh [rounds] [google-benchmark arguments...]
#   rounds       how many times every benchmark runs (default 3); the minimum counts
#   arguments    passed to both programs, e.g. --benchmark_filter=trailer or
#                --benchmark_min_time=0.5 (the programs' default is 0.1 s)
#
# Environment: BRASK_BENCH_JOBS (parallel build jobs, default 4), BRASK_BENCH_NO_BUILD=1
# to skip the build.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds="${1:-3}"
shift || true

build="build/bench"
plugins=(tovel pelmar)
export CCACHE_BASEDIR="$PWD"

if [[ "${BRASK_BENCH_NO_BUILD:-0}" != 1 ]]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=OFF -DBRASK_BUILD_BENCHMARKS=ON > /dev/null
    cmake --build "$build" --parallel "${BRASK_BENCH_JOBS:-4}" \
        --target tovel_state_benchmarks pelmar_state_benchmarks > /dev/null
fi

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds" >&2
    for plugin in "${plugins[@]}"; do
        "$build/benchmarks/${plugin}_state_benchmarks" --benchmark_format=csv "$@" \
            2> /dev/null >> "$results/$plugin.csv"
    done
done

# CSV rows: name, iterations, real_time, cpu_time, time_unit, ..., error_occurred, ..., then
# the user counters named in the header line ("bytes": the state's size).
for plugin in "${plugins[@]}"; do
    echo
    echo "$plugin: IComponent::setState, fastest of $rounds rounds, microseconds"
    awk -F, '
        function unquote(s) { gsub(/"/, "", s); return s }
        function sorted(set, order,    n, k, i, j, t) {
            n = 0
            for (k in set) order[++n] = k
            for (i = 2; i <= n; ++i)
                for (j = i; j > 1 && order[j - 1] > order[j]; --j) { t = order[j]; order[j] = order[j - 1]; order[j - 1] = t }
            return n
        }
        function micro(t, unit) { return t * (unit == "ns" ? 1e-3 : unit == "ms" ? 1e3 : unit == "s" ? 1e6 : 1) }
        /^name,/ {
            for (i = 1; i <= NF; ++i) column[unquote($i)] = i
            next
        }
        /^"/ {
            name = unquote($1)
            sub(/\/(real|manual)_time$/, "", name)
            sub(/\/iterations:[0-9]+$/, "", name)
            if (unquote($(column["error_occurred"])) == "true") { failed[name] = unquote($(column["error_message"])); next }
            us = micro($(column["real_time"]), unquote($(column["time_unit"])))
            if (!(name in best) || us < best[name]) {
                best[name] = us; bytes[name] = $(column["bytes"])
                if ("first" in column) {
                    first[name] = $(column["first"]); slowest[name] = $(column["slowest"])
                    overFirst[name] = $(column["slowest_over_first"])
                }
            }
        }
        END {
            printf "%-26s %10s %10s %10s %7s %7s %10s\n", "shape", "1 MB", "4 MB", "16 MB", "4/1", "16/1", "16MB/copy"
            for (name in best) {
                n = split(name, part, "/")
                if (part[n] !~ /^[0-9]+$/) continue
                s = (part[1] == "streamCopy") ? "(stream copy)" : part[2]
                shape[s] = 1; time[s, part[n]] = best[name]
            }
            count = sorted(shape, order)
            for (i = 1; i <= count; ++i) {
                s = order[i]
                one = time[s, 1]; four = time[s, 4]; sixteen = time[s, 16]
                ratio = (one > 0 && sixteen > 0) ? sixteen / one : 0
                copy = time["(stream copy)", 16]
                printf "%-26s %10.1f %10.1f %10.1f %7.2f %7.2f %10.2f%s\n", s, one, four, sixteen,
                    (one > 0 && four > 0) ? four / one : 0, ratio, (copy > 0 ? sixteen / copy : 0),
                    (ratio > 20 ? "  ABOVE 20" : "")
            }
            if ("setState/valid" in best)
                printf "\nvalid state (%d bytes): %.1f\n", bytes["setState/valid"], best["setState/valid"]
            print "\ninside the bounds (parsed in full): the same state again and again, and 100 states in a row"
            print "with names never seen before (their first, mean and slowest restore, slowest over first):"
            printf "  %-52s %7s %9s %9s %9s %9s %7s\n", "shape", "bytes", "same", "first", "mean", "slowest", "ratio"
            for (name in best) {
                split(name, part, "/")
                if (part[3] == "bound") bound[part[2]] = name
            }
            count = sorted(bound, order)
            for (i = 1; i <= count; ++i) {
                fresh = "setState/" order[i] "/new-names"
                printf "  %-52s %7d %9.1f %9.1f %9.1f %9.1f %7.2f%s\n", order[i], bytes[bound[order[i]]], best[bound[order[i]]],
                    first[fresh], best[fresh], slowest[fresh], overFirst[fresh], (overFirst[fresh] > 2 ? "  ABOVE 2" : "")
            }
            for (name in failed) printf "FAILED %s: %s\n", name, failed[name]
        }
    ' "$results/$plugin.csv"
done
