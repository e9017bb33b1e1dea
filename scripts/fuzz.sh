#!/usr/bin/env bash
# Builds every libFuzzer target with clang (build/fuzz) and runs each one, in parallel, over
# the seed corpus its SEEDS program writes together with the target's committed corpus
# (fuzz/corpus/<target>: a minimised corpus grown by longer runs, with one regression input
# per finding). New inputs go to build/fuzz/corpus only. Fails when any target finds a crash
# or a leak. ZOLK_FUZZ_SECONDS sets the time per target (default 120), ZOLK_JOBS the number of
# parallel build jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz="$root/build/fuzz"
seconds=${ZOLK_FUZZ_SECONDS:-120}

cmake -S "$root" -B "$fuzz" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZOLK_FUZZ=ON -DZOLK_TESTS=OFF >/dev/null
cmake --build "$fuzz" -j"${ZOLK_JOBS:-$(nproc)}" >/dev/null

pids=() names=()
while IFS='|' read -r name seeds; do
  [ -n "$name" ] || continue
  corpus="$fuzz/corpus/$name"
  rm -rf "$corpus" && mkdir -p "$corpus"
  if [ -n "$seeds" ]; then
    read -ra words <<<"$seeds"
    "$fuzz/fuzz/${words[0]}" "${words[@]:1}" "$corpus"
  fi
  corpora=("$corpus")
  [ -d "$root/fuzz/corpus/$name" ] && corpora+=("$root/fuzz/corpus/$name")
  "$fuzz/fuzz/$name" -max_total_time="$seconds" "${corpora[@]}" >"$fuzz/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done <"$fuzz/fuzzers.txt"

failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz: ${names[$i]}: no findings"
  else
    echo "fuzz: ${names[$i]}: FAILED"
    tail -n 60 "$fuzz/${names[$i]}.log"
    failed=1
  fi
done
exit $failed
