#!/usr/bin/env bash
# Builds the program and runs it on the bundled sample installation (made fresh in build/sample).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target ZOLKtoPDS zolk_make_sample

sample="$root/build/sample"
rm -rf "$sample"
"$build/tools/fixtures/zolk_make_sample" "$sample"
export ORMAK_HOME="$sample"
unset ORMAK_CONFIG
cd "$sample/work"
"$build/engine/ZOLKtoPDS" "$@"
