#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build/test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZOLK_SANITIZE=ON -DZOLK_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

# Private MariaDB servers for the catalogue tests, stopped on every exit (scripts/mariadb.sh).
trap '"$root/scripts/mariadb.sh" stop local remote' EXIT
eval "$("$root/scripts/mariadb.sh" start local remote)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)"

# Short libFuzzer runs of the description-file parsers (clang) over seeds from the fixture writers.
fuzz="$root/build/fuzz"
cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZOLK_FUZZ=ON -DZOLK_TESTS=OFF >/dev/null
cmake --build "$fuzz" -j4 --target desc_kebo_fuzzer desc_mube_fuzzer desc_fuzz_seeds >/dev/null
for language in kebo mube; do
  corpus="$fuzz/corpus/desc_$language"
  mkdir -p "$corpus"
  "$fuzz/fuzz/desc_fuzz_seeds" "$language" "$corpus"
  if ! "$fuzz/fuzz/desc_${language}_fuzzer" -max_total_time=30 "$corpus" >"$fuzz/desc_$language.log" 2>&1; then
    tail -n 60 "$fuzz/desc_$language.log"
    exit 1
  fi
done

# Short libFuzzer run of the binary MUBE loader over seeds from the binary description writer.
cmake --build "$fuzz" -j4 --target mube_binary_fuzz mube_fuzz_seeds >/dev/null
corpus="$fuzz/corpus/mube_binary"
mkdir -p "$corpus"
"$fuzz/fuzz/mube_fuzz_seeds" "$corpus"
if ! "$fuzz/fuzz/mube_binary_fuzz" -max_total_time=30 "$corpus" >"$fuzz/mube_binary.log" 2>&1; then
  tail -n 60 "$fuzz/mube_binary.log"
  exit 1
fi
