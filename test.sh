#!/usr/bin/env bash
# Installs missing Debian packages, then builds and runs every test in three stages:
#   release  gcc Release build of both plug-ins with every test (unit, host-level incl. the
#            hostile-host cases, real-time driver, one-minute soak), under a virtual X display
#   rtsan    clang RealtimeSanitizer build of just the two processors and the real-time
#            driver: fails on any allocation, lock or blocking call under processBlock
#   asan     clang AddressSanitizer + UndefinedBehaviorSanitizer (+ leak checks) build of
#            everything: the whole test suite again, plus the state fuzzers, which replay
#            their seed corpus and fuzz each plug-in for BRASK_FUZZ_SECONDS (default 60)
#
# Usage: ./test.sh [--stages release,rtsan,asan] [--build-only] [extra ctest arguments...]
#   e.g. ./test.sh --stages release -R Tovel       ./test.sh --stages asan -L fuzz
# The ten-minute soak (label soak-long) is left out; run it with
#   ctest --test-dir build/test -L soak-long --output-on-failure
# Environment: BRASK_JOBS (parallel jobs, default nproc), BRASK_FUZZ_SECONDS,
# BRASK_BUILD_ROOT (where the build folders go, default build).
set -euo pipefail
cd "$(dirname "$0")"

stages="release,rtsan,asan"
build_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --stages) stages="$2"; shift 2 ;;
        --build-only) build_only=1; shift ;;
        *) break ;;
    esac
done

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
jobs="${BRASK_JOBS:-$(nproc)}"
root="$PWD"
builds="${BRASK_BUILD_ROOT:-build}"

# The sanitizer builds compile without optimisation: with the sanitizers' instrumentation
# -O1 costs about 2.5 times the compile time of -O0 (JUCE dominates), while the tests run
# fast enough either way, and nothing gets optimised away before a sanitizer sees it.
# Line tables give file:line in stack traces at little cost.
sanitizer_flags=(
    -DCMAKE_BUILD_TYPE=Sanitize
    "-DCMAKE_C_FLAGS_SANITIZE=-O0 -gline-tables-only"
    "-DCMAKE_CXX_FLAGS_SANITIZE=-O0 -gline-tables-only"
    -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22
)

run_ctest() {
    local dir="$1"
    shift
    [ "$build_only" -eq 1 ] && return 0
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --parallel "$jobs" --label-exclude soak-long "$@")
}

stage() {
    echo
    echo "==== stage $1 ===="
}

for name in ${stages//,/ }; do
    case "$name" in
        release)
            stage release
            cmake -S . -B "$builds/test" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=ON
            cmake --build "$builds/test" --parallel "$jobs"
            run_ctest "$builds/test" "$@"
            ;;
        rtsan)
            stage rtsan
            cmake -S . -B "$builds/rtsan" -G Ninja "${sanitizer_flags[@]}" -DBRASK_BUILD_TESTS=ON \
                -DBRASK_SANITIZE=realtime
            cmake --build "$builds/rtsan" --parallel "$jobs" --target tovel_realtime_driver pelmar_realtime_driver
            RTSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/sanitizers/rtsan.supp" \
                run_ctest "$builds/rtsan" "$@"
            ;;
        asan)
            stage asan
            cmake -S . -B "$builds/asan" -G Ninja "${sanitizer_flags[@]}" -DBRASK_BUILD_TESTS=ON \
                -DBRASK_SANITIZE=address -DBRASK_BUILD_FUZZERS=ON \
                -DBRASK_FUZZ_SECONDS="${BRASK_FUZZ_SECONDS:-60}"
            cmake --build "$builds/asan" --parallel "$jobs"
            ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1" \
            UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp" \
            LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp" \
                run_ctest "$builds/asan" "$@"
            ;;
        *)
            echo "unknown stage '$name' (known: release, rtsan, asan)" >&2
            exit 2
            ;;
    esac
done
