#!/bin/sh
# Builds VYN Manager twice (warnings as errors with CMake's default generator,
# as a user's plain "cmake -S . -B build && cmake --build build" does; then
# with AddressSanitizer and UndefinedBehaviorSanitizer under clang and Ninja)
# in fresh build folders and runs the whole test suite of each inside a
# private network namespace where only the loopback interface exists, so no
# test can reach a real network, and with private System V IPC, so that
# shared memory segments left behind by other programs (or by crashed ones)
# never meet the single-instance guard.  Then the threaded parts run under
# ThreadSanitizer (scripts/tsan).
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)

sh scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)

build() { # build DIR [cmake args...]
    dir=$1; shift
    rm -rf "$dir"
    cmake -S "$ROOT" -B "$dir" -DVYN_WERROR=ON "$@"
    cmake --build "$dir" -j "$JOBS"
}

run_suite() { # run_suite DIR
    dir=$1
    # Inside the namespace: bring up loopback, then run ctest.
    inner="ip link set lo up && cd '$dir' && QT_QPA_PLATFORM=offscreen \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
ctest --output-on-failure --timeout 600 -j $JOBS"
    if [ "$(id -u)" -eq 0 ]; then
        unshare -n -i sh -c "$inner"
    else
        unshare -rn -i sh -c "$inner"
    fi
}

build "$ROOT/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite "$ROOT/build/test"

if [ "${VYN_SKIP_SANITIZE:-0}" != 1 ]; then
    build "$ROOT/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYN_SANITIZE=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    run_suite "$ROOT/build/asan"
    # The threaded parts once more, under ThreadSanitizer.
    rm -rf "$ROOT/build/tsan"
    sh scripts/tsan
fi
echo "All test suites passed."
