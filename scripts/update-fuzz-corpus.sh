#!/usr/bin/env bash
# Rewrites the state fuzzers' seed corpora from the current plug-ins: each plug-in's default
# state, a state with every parameter changed, Pelmar's state with an editor size, and each
# plug-in's states in the other's folder; as blocks (tests/fuzz/corpus, for the processor
# fuzzers) and as component states saved through the VST3 module (tests/fuzz/corpus-vst3,
# which adds a state with the host's bypass on). Each plug-in's own folders also get every
# damaged state of tests/support/DamagedStates.h (damaged-*), and states made deep, wide or
# large at and just past the bounds a restore keeps to (heavy-*: blocks in tests/fuzz/corpus,
# component states with a heavy trailer in tests/fuzz/corpus-vst3), both replaced on each
# run. Needs the address build (./test.sh --stages asan, or the configure line in test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/asan}"
cmake --build "$build" --parallel 4 --target tovel_fuzz_seeds pelmar_fuzz_seeds
"$build/tests/fuzz/tovel_fuzz_seeds" tests/fuzz/corpus tests/fuzz/corpus-vst3
"$build/tests/fuzz/pelmar_fuzz_seeds" tests/fuzz/corpus tests/fuzz/corpus-vst3
ls -l tests/fuzz/corpus/* tests/fuzz/corpus-vst3/*
