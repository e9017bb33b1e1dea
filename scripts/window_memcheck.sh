#!/usr/bin/env bash
# Builds the window test programs without sanitizers in build/valgrind and runs each of them
# once under valgrind memcheck (CMake option ZOLK_VALGRIND): a test fails on any memory error
# or leak that tests/support/motif_memcheck.supp does not name. This sees what AddressSanitizer
# cannot: the memory that Xt and Motif (not instrumented) read and write.
#
# Needs the environment of the catalogue servers (scripts/mariadb.sh), as scripts/test.sh
# provides; each test starts its own X server (scripts/xvfb.sh run).
# ZOLK_JOBS sets the number of parallel build and test jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build="$root/build/valgrind"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZOLK_SANITIZE=OFF -DZOLK_VALGRIND=ON \
  >/dev/null
cmake --build "$build" --target window_tests -j"${ZOLK_JOBS:-$(nproc)}"

cd "$build"
ctest -L window --output-on-failure -j"${ZOLK_JOBS:-$(nproc)}"
