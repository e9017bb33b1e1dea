#!/usr/bin/env bash
# Throughput of many conversions at once over one installation: N batch runs of the sample's
# jobs and range variants (whose off-line files overlap) one after another, then the same N runs
# at once with xargs -P N, each in a directory of its own. Prints the wall time of both and
# their ratio, and checks that every run ended with status 0, that the runs at once gave the
# same products as the runs one after another (creation time masked) and that the archive holds
# what it held before.
#   scripts/bench_parallel.sh [N]     N: runs (default 8)
# Builds a Release tree in build/release (as scripts/run.sh does); ZOLK_JOBS sets the number of
# parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-8}

build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLK_TESTS=OFF >/dev/null
cmake --build "$build" -j"${ZOLK_JOBS:-$(nproc)}" \
  --target ZOLKtoPDS zolk_make_sample Gulvane Ostrel >"$build/build.log" 2>&1 || {
  tail -n 40 "$build/build.log"
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sample="$scratch/sample"
"$build/tools/fixtures/zolk_make_sample" "$sample"
mkdir -p "$sample/bin"
ln -s "$build/tools/standins/Gulvane" "$build/tools/standins/Ostrel" "$sample/bin/"
export ORMAK_HOME="$sample" GULVANE_STORE="$sample/store" PATH="$sample/bin:$PATH"
unset ORMAK_CONFIG ORMAK_DATA ORMAK_DB_TYPE
program="$build/app/ZOLKtoPDS"

# The jobs: "<sample job> <start> <stop>", an empty range keeping the whole day.
variants=(
  "elec"
  "pitch"
  "elec 2004007_11_00_00_39600 2004007_19_30_00_70200"
  "pitch 2004007_02_00_00_7200 2004007_13_00_00_46800"
  "ions"
  "elec 2004007_17_45_00_63900 2004007_23_59_59_86399"
  "pitch 2004007_12_00_00_43200 2004007_23_59_59_86399"
)

# Writes run directory $1 for job variant $2.
write_run() {
  local dir=$1 job start stop
  read -r job start stop <<<"$2"
  mkdir -p "$dir"
  if [ -z "${start:-}" ]; then
    cp "$sample/work/$job.Z2P" "$dir/job.Z2P"
  else
    sed -e "s/ START_TIME .*/ START_TIME ${start//_/ }/" \
      -e "s/ STOP_TIME .*/ STOP_TIME ${stop//_/ }/" "$sample/work/$job.Z2P" >"$dir/job.Z2P"
  fi
}

archive_before=$(cd "$sample/data/archive" && find . | sort)
for mode in alone together; do
  for ((i = 0; i < runs; i++)); do
    write_run "$scratch/$mode/$i" "${variants[i % ${#variants[@]}]}"
  done
done

convert() { cd "$1" && "$program" -FName job >run.out 2>&1; echo $? >status; }
export -f convert
export program

seconds() { date +%s.%N; }
begin=$(seconds)
for ((i = 0; i < runs; i++)); do convert "$scratch/alone/$i"; done
alone=$(awk -v a="$(seconds)" -v b="$begin" 'BEGIN { print a - b }')
begin=$(seconds)
for ((i = 0; i < runs; i++)); do echo "$scratch/together/$i"; done |
  xargs -P "$runs" -I{} bash -c 'convert "$1"' _ {}
together=$(awk -v a="$(seconds)" -v b="$begin" 'BEGIN { print a - b }')

failed=0
for ((i = 0; i < runs; i++)); do
  for mode in alone together; do
    if [ "$(cat "$scratch/$mode/$i/status")" != 0 ]; then
      echo "run $i ($mode) ended with status $(cat "$scratch/$mode/$i/status")" >&2
      failed=1
    fi
  done
  for product in "$scratch/alone/$i"/*.CSV "$scratch/alone/$i"/*.LBL; do
    other="$scratch/together/$i/$(basename "$product")"
    if ! diff -q <(grep -v PRODUCT_CREATION_TIME "$product") \
      <(grep -v PRODUCT_CREATION_TIME "$other" 2>/dev/null) >/dev/null; then
      echo "run $i: $(basename "$product") differs when run with the others" >&2
      failed=1
    fi
  done
done
if [ "$archive_before" != "$(cd "$sample/data/archive" && find . | sort)" ]; then
  echo "the archive differs from what it held before the runs" >&2
  failed=1
fi

printf '%d runs one after another: %.2f s; at once (xargs -P %d): %.2f s; speed-up %.2f\n' \
  "$runs" "$alone" "$runs" "$together" "$(awk -v a="$alone" -v b="$together" 'BEGIN { print a / b }')"
exit $failed
