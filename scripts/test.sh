#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then runs the window tests under valgrind memcheck (scripts/window_memcheck.sh).
# ZOLK_JOBS sets the number of parallel build and test jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZOLK_SANITIZE=ON -DZOLK_BENCH=ON >/dev/null
cmake --build "$build" -j"${ZOLK_JOBS:-$(nproc)}"

# Private MariaDB servers for the catalogue tests (scripts/mariadb.sh), stopped on every exit.
# Each window test starts an X server of its own (scripts/xvfb.sh run).
trap '"$root/scripts/mariadb.sh" stop local remote partial' EXIT
eval "$("$root/scripts/mariadb.sh" start local remote partial)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"${ZOLK_JOBS:-$(nproc)}"

# The window test programs once more, built without sanitizers and run under valgrind memcheck.
"$root/scripts/window_memcheck.sh"

# Short libFuzzer runs of every fuzz target (clang).
"$root/scripts/fuzz.sh"
