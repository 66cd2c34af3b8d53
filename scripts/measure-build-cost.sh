#!/usr/bin/env bash
# Measures the CPU time (user + sys) of a clean build of each test.sh stage, with ccache off,
# in a scratch folder; the sum divided by the number of cores estimates a clean CI build's
# wall time. Usage: scripts/measure-build-cost.sh [jobs] [stages]   (default 4, all four)
# The win64 stage's figure includes fetching and building libpng and libjpeg for Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-4}"
stages="${2:-release rtsan asan win64}"
scratch="$(mktemp -d /tmp/brask-measure.XXXXXX)"
total=0

for stage in $stages; do
    /usr/bin/time -f "%U %S %e" -o "$scratch/$stage.time" \
        env CCACHE_DISABLE=1 BRASK_JOBS="$jobs" BRASK_BUILD_ROOT="$scratch/build" \
        ./test.sh --stages "$stage" --build-only > "$scratch/$stage.log" 2>&1
    read -r user sys wall < "$scratch/$stage.time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    total=$(awk -v t="$total" -v c="$cpu" 'BEGIN { print t + c }')
    printf '%-8s cpu %7.0f s  (user %.0f, sys %.0f)  wall %.0f s at %s jobs\n' "$stage" "$cpu" "$user" "$sys" "$wall" "$jobs"
done

awk -v t="$total" 'BEGIN { printf "total    cpu %7.0f s = %.1f min; on 2 cores about %.1f min of building\n", t, t / 60, t / 120 }'
rm -rf "$scratch"
