#!/usr/bin/env bash
# Runs a state fuzzer for a bounded time from the committed seed corpora. New inputs go to a
# scratch corpus in the build tree, so the committed ones only change by hand; a crashing
# input is written next to it as crash-* (or leak-*, timeout-*) for replaying. Inputs may grow
# to 32 KB, eight times the largest block text a restore reads (4 KB) and far more than the
# largest private data (1 KB), so that the fuzzer reaches both bounds and goes past them. The
# slowest input of the run is kept as slowest-input beside the scratch corpus.
# Usage: run-fuzzer.sh <fuzzer> <seconds> <work dir> <dictionary> <seed corpus>...
set -euo pipefail
fuzzer="$1" seconds="$2" work="$3" dict="$4"
shift 4
mkdir -p "$work/corpus"
export BRASK_FUZZ_SLOWEST="$work/slowest-input"
exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -max_len=32768 -print_final_stats=1 \
    -dict="$dict" -artifact_prefix="$work/" "$work/corpus" "$@"
