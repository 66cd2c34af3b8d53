#!/usr/bin/env bash
# Installs missing Debian packages, then builds and runs every test in four stages:
#   release  gcc Release build of both plug-ins with every test (unit, host-level incl. the
#            hostile-host cases, real-time driver, one-minute soak), under a virtual X display
#   rtsan    clang RealtimeSanitizer build of just the two processors and the real-time
#            driver: fails on any allocation, lock or blocking call under processBlock
#   tsan     clang ThreadSanitizer build of just the two plug-ins and the concurrency test:
#            audio, host and editor threads at once; fails on any data race
#   asan     clang AddressSanitizer + UndefinedBehaviorSanitizer (+ leak checks) build of
#            everything: the whole test suite again, plus the state fuzzers, which replay
#            their seed corpus and fuzz each plug-in for BRASK_FUZZ_SECONDS (default 20)
#   win64    MinGW-w64 cross build of the Windows bundles and their tests (unit, editor,
#            host-level and the real-time driver; not the soak, nor the test that interposes
#            glibc's allocator), run under Wine 8 on a virtual X display
#
# Usage: ./test.sh [--stages release,rtsan,tsan,asan,win64] [--build-only] [extra ctest arguments...]
#   e.g. ./test.sh --stages release -R Tovel       ./test.sh --stages asan -L fuzz
# The ten-minute soak (label soak-long) is left out; run it with
#   ctest --test-dir build/test -L soak-long --output-on-failure
# Environment: BRASK_JOBS (parallel jobs, default nproc), BRASK_FUZZ_SECONDS,
# BRASK_BUILD_ROOT (where the build folders go, default build).
set -euo pipefail
cd "$(dirname "$0")"

stages="release,rtsan,tsan,asan,win64"
build_only=0
while [ $# -gt 0 ]; do
    case "$1" in
        --stages) stages="$2"; shift 2 ;;
        --build-only) build_only=1; shift ;;
        *) break ;;
    esac
done

# The package groups of the chosen stages (scripts/install-deps.sh --list shows them).
groups=()
for name in ${stages//,/ }; do
    case "$name" in
        release | rtsan | tsan | asan) groups+=(build test) ;;
        win64) groups+=(win64) ;;
        *)
            echo "unknown stage '$name' (known: release, rtsan, tsan, asan, win64)" >&2
            exit 2
            ;;
    esac
done
scripts/install-deps.sh "${groups[@]}"

export CCACHE_BASEDIR="$PWD"
jobs="${BRASK_JOBS:-$(nproc)}"
root="$PWD"
builds="${BRASK_BUILD_ROOT:-build}"

# The sanitizer runtimes of clang 22 need clang 22's own symbolizer: an older llvm-symbolizer
# earlier on the PATH cannot read their requests, and without function names the suppressions
# in tests/sanitizers never match. Every sanitizer is pointed at this one explicitly.
llvm_bin=/usr/lib/llvm-22/bin
symbolizer="$llvm_bin/llvm-symbolizer"
export ASAN_SYMBOLIZER_PATH="$symbolizer"

# Checks, before a stage builds anything, that every tool it calls is there; stops with one
# line naming what is missing and the Debian package that provides it.
require() {
    local stage_name="$1"
    shift
    local missing=() entry what package
    for entry in "$@"; do
        what="${entry%%:*}"
        package="${entry#*:}"
        if [[ "$what" == /* ]]; then
            [ -e "$what" ] || missing+=("$what (package $package)")
        else
            command -v "$what" >/dev/null 2>&1 || missing+=("$what (package $package)")
        fi
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "stage $stage_name cannot run: missing ${missing[*]}" >&2
        exit 3
    fi
}

common_tools=(
    cmake:cmake ctest:cmake ninja:ninja-build patch:patch xvfb-run:xvfb xauth:xauth Xvfb:xvfb
    /usr/lib/x86_64-linux-gnu/juce/juceaide:juce-modules-source
    /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5/JUCEConfig.cmake:juce-modules-source
    /usr/include/gtest/gtest.h:libgtest-dev /usr/include/gmock/gmock.h:libgmock-dev
)
sanitizer_tools=(
    clang-22:clang-22 clang++-22:clang-22 ld.lld:lld "$symbolizer:llvm-22"
    /usr/lib/llvm-22/lib/clang/22/lib/linux:libclang-rt-22-dev
)

win64_tools=(
    cmake:cmake ctest:cmake ninja:ninja-build patch:patch xvfb-run:xvfb xauth:xauth Xvfb:xvfb
    /usr/lib/x86_64-linux-gnu/juce/juceaide:juce-modules-source
    /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5/JUCEConfig.cmake:juce-modules-source
    x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
    x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64
    /usr/x86_64-w64-mingw32/lib/libz.a:libz-mingw-w64-dev
    dpkg-source:dpkg-dev /usr/src/googletest/CMakeLists.txt:googletest
    /usr/lib/wine/wine64:wine64 /usr/lib/wine/wineserver:libwine
)

# Proves that the symbolizer runs and that a leak suppressed by function name is suppressed;
# otherwise the stage would fail later with leak reports that the suppressions were meant to
# silence, far from the reason.
check_symbolizer() {
    local dir="$builds/symbolizer-check"
    mkdir -p "$dir"
    if ! "$symbolizer" --version >/dev/null 2>&1; then
        echo "the symbolizer $symbolizer does not run (package llvm-22)" >&2
        exit 3
    fi
    clang++-22 -fsanitize=address -g -O0 tests/sanitizers/symbolizer-check.cpp -o "$dir/check"
    echo "leak:brask_symbolizer_check_leak" >"$dir/check.supp"
    if ! ASAN_OPTIONS="detect_leaks=1" \
        LSAN_OPTIONS="suppressions=$dir/check.supp:external_symbolizer_path=$symbolizer" \
        "$dir/check" >"$dir/check.log" 2>&1; then
        echo "leak suppressions by function name do not work: the sanitizer runtime could not" \
            "symbolize with $symbolizer (see $dir/check.log)" >&2
        exit 3
    fi
}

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

# Every stage compiles the project's own sources with warnings as errors (JUCE, GoogleTest
# and the system headers stay outside the rule; cmake/BraskWarnings.cmake).
strict=(-DBRASK_WARNINGS_AS_ERRORS=ON)

# A test that fails is run once more and counts as passed only if it then passes; CTest's
# output still shows the first failure. A failure that comes back every time fails the stage.
retry=(--repeat until-pass:2)

# A test that passes on its retry counts as passed, so after the tests of a build this names
# every such test, without changing the stage's result. CTest's LastTest.log holds one record
# per run, in the order the runs ended: "n/N Testing: <name>", the test's output up to
# "<end of output>", then "Test Passed." (or "Test Pass Reason:", for a skip) if it passed.
# A test whose last run passed after an earlier one did not is listed.
list_retried() {
    local log="$1/Testing/Temporary/LastTest.log" names
    [ -f "$log" ] || return 0
    names="$(awk '
        function finish() {
            if (name == "") return
            if (passed) last[name] = 1
            else { failed[name] = 1; last[name] = 0 }
        }
        !in_output && /^[0-9]+\/[0-9]+ Testing: / {
            finish()
            name = substr($0, index($0, " Testing: ") + 10)
            passed = 0
            if (!(name in seen)) { seen[name] = 1; order[++count] = name }
            next
        }
        !in_output && $0 == "Output:" { in_output = 1; next }
        in_output { if ($0 == "<end of output>") in_output = 0; next }
        /^Test Pass(ed\.| Reason:)/ { passed = 1 }
        END {
            finish()
            for (i = 1; i <= count; ++i)
                if (failed[order[i]] && last[order[i]]) print order[i]
        }' "$log")" || true
    if [ -n "$names" ]; then
        echo "Passed only on their retry (the first failure is in the output above):"
        sed 's/^/  /' <<<"$names"
    else
        echo "No test needed its retry."
    fi
}

run_ctest() {
    local dir="$1"
    shift
    [ "$build_only" -eq 1 ] && return 0
    rm -f "$dir/Testing/Temporary/LastTest.log"
    local status=0
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure "${retry[@]}" --parallel "$jobs" --label-exclude soak-long "$@") || status=$?
    list_retried "$dir"
    return "$status"
}

# Like run_ctest, for the Windows build: its tests run under Wine (the build's wine-run, with
# the Wine prefix inside the build folder). The prefix is set up first and one Wine server
# is kept for the whole run, so that parallel tests neither race to create the prefix nor
# start a server each (a server an interrupted run left behind is ended first). A first
# program then starts Wine's background processes (services, desktop); started by a test
# instead, they would inherit its output pipe and keep CTest waiting for it to close.
run_wine_ctest() {
    local dir="$1"
    shift
    [ "$build_only" -eq 1 ] && return 0
    rm -f "$dir/Testing/Temporary/LastTest.log"
    local status=0
    (cd "$dir" && xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
        ./wine-run --server -k >/dev/null 2>&1 || true
        ./wine-run wineboot --init >/dev/null 2>&1
        ./wine-run --server -w
        ./wine-run --server -p
        ./wine-run cmd /c exit >/dev/null 2>&1
        status=0
        ctest "$@" || status=$?
        ./wine-run --server -k || true
        exit "$status"' run-wine-ctest --output-on-failure "${retry[@]}" --parallel "$jobs" --label-exclude soak-long "$@") || status=$?
    list_retried "$dir"
    return "$status"
}

stage() {
    echo
    echo "==== stage $1 ===="
}

for name in ${stages//,/ }; do
    case "$name" in
        release)
            stage release
            require release "${common_tools[@]}" g++:g++
            cmake -S . -B "$builds/test" -G Ninja "${strict[@]}" -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=ON
            cmake --build "$builds/test" --parallel "$jobs"
            run_ctest "$builds/test" "$@"
            ;;
        rtsan)
            stage rtsan
            require rtsan "${common_tools[@]}" "${sanitizer_tools[@]}"
            check_symbolizer
            cmake -S . -B "$builds/rtsan" -G Ninja "${strict[@]}" "${sanitizer_flags[@]}" -DBRASK_BUILD_TESTS=ON \
                -DBRASK_SANITIZE=realtime
            cmake --build "$builds/rtsan" --parallel "$jobs" --target tovel_realtime_driver pelmar_realtime_driver
            RTSAN_OPTIONS="halt_on_error=1:suppressions=$root/tests/sanitizers/rtsan.supp:external_symbolizer_path=$symbolizer" \
                run_ctest "$builds/rtsan" "$@"
            ;;
        tsan)
            stage tsan
            require tsan "${common_tools[@]}" "${sanitizer_tools[@]}"
            check_symbolizer
            cmake -S . -B "$builds/tsan" -G Ninja "${strict[@]}" "${sanitizer_flags[@]}" -DBRASK_BUILD_TESTS=ON \
                -DBRASK_SANITIZE=thread
            cmake --build "$builds/tsan" --parallel "$jobs" --target tovel_concurrency_test pelmar_concurrency_test
            # A report is a race the threads happened to meet, never a flaky test's noise:
            # the first one fails the stage, without the second run other stages allow.
            (
                retry=()
                export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:external_symbolizer_path=$symbolizer"
                run_ctest "$builds/tsan" "$@"
            )
            ;;
        asan)
            stage asan
            require asan "${common_tools[@]}" "${sanitizer_tools[@]}"
            check_symbolizer
            cmake -S . -B "$builds/asan" -G Ninja "${strict[@]}" "${sanitizer_flags[@]}" -DBRASK_BUILD_TESTS=ON \
                -DBRASK_SANITIZE=address -DBRASK_BUILD_FUZZERS=ON \
                -DBRASK_FUZZ_SECONDS="${BRASK_FUZZ_SECONDS:-20}"
            cmake --build "$builds/asan" --parallel "$jobs"
            ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:external_symbolizer_path=$symbolizer" \
            UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$root/tests/sanitizers/ubsan.supp:external_symbolizer_path=$symbolizer" \
            LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:external_symbolizer_path=$symbolizer" \
                run_ctest "$builds/asan" "$@"
            ;;
        win64)
            stage win64
            require win64 "${win64_tools[@]}"
            cmake -S . -B "$builds/win64" -G Ninja "${strict[@]}" -DCMAKE_BUILD_TYPE=Release -DBRASK_BUILD_TESTS=ON \
                -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
            cmake --build "$builds/win64" --parallel "$jobs"
            run_wine_ctest "$builds/win64" "$@"
            ;;
    esac
done
