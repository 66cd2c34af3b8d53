#!/usr/bin/env bash
# Rewrites the state fuzzers' seed corpus (tests/fuzz/corpus) from the current processors:
# each plug-in's default block, a block with every parameter changed, Pelmar's block with
# an editor size, and each plug-in's blocks in the other's folder. Needs the address build
# (./test.sh --stages asan, or the configure line in test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/asan}"
cmake --build "$build" --parallel 4 --target tovel_fuzz_seeds pelmar_fuzz_seeds
"$build/tests/fuzz/tovel_fuzz_seeds" tests/fuzz/corpus
"$build/tests/fuzz/pelmar_fuzz_seeds" tests/fuzz/corpus
ls -l tests/fuzz/corpus/*
