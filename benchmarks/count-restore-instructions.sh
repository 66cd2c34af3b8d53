#!/usr/bin/env bash
# Counts the instructions of each restore in a run of 100 states with names never seen before
# (the state benchmarks' new-names runs), under valgrind's callgrind, which counts the same
# for the same program and input whatever else the machine is doing: so that how much a later
# restore costs over the first (what JUCE's string pool keeps from the restores before it)
# shows without the noise of wall-clock times. Prints, per plug-in, the first restore's count,
# the mean and the largest, and the largest and the mean over the first.
#
# Usage: benchmarks/count-restore-instructions.sh [shape]
#   shape   one of the costliest shapes (default block-packed-attributes, whose 100 states
#           each hold the most names, each state's below all those of the states before it)
# Needs build/bench (benchmarks/run-state-benchmarks.sh builds it) and valgrind.
set -euo pipefail
cd "$(dirname "$0")/.."

shape="${1:-block-packed-attributes}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for plugin in tovel pelmar; do
    rm -f "$work"/callgrind.*
    # A dump before each of JUCE's setState calls holds what ran since the one before: the
    # restore before it, and the little between two restores.
    valgrind --tool=callgrind --dump-before='juce::JuceVST3Component::setState*' \
        --callgrind-out-file="$work/callgrind.out" \
        "build/bench/benchmarks/${plugin}_state_benchmarks" --benchmark_filter="^setState/${shape}/new-names" \
        > /dev/null 2>&1
    # Each dump's total; the first holds the program's start and the states' making, so the
    # restores are the dumps after it that ran more than a few thousand instructions (the
    # virtual call's thunk dumps once more between two restores). The last restore shares the
    # final dump with the program's end, and is left out.
    for file in $(ls "$work"/callgrind.out.* | sort -t. -k3 -n); do
        awk '/^(summary|totals):/ { print $2; exit }' "$file"
    done | awk -v plugin="$plugin" -v shape="$shape" '
        NR > 1 && $1 > 100000 { count[++n] = $1 }
        END {
            if (n == 0) { print plugin ": no restores counted"; exit 1 }
            for (i = 1; i <= n; ++i) { sum += count[i]; if (count[i] > largest) largest = count[i] }
            printf "%s %s: %d restores, first %d, mean %.0f, largest %d instructions; largest / first %.2f, mean / first %.2f\n",
                plugin, shape, n, count[1], sum / n, largest, largest / count[1], sum / n / count[1]
        }'
done
