#!/usr/bin/env bash
# Builds the program, writes the bundled sample installation afresh in build/sample and converts
# one of its jobs in batch mode, then prints where the products are; or opens the program's
# window on the sample.
#   scripts/run.sh [job]     job: elec (the default), ions or pitch
#   scripts/run.sh window    the window, on the X display DISPLAY names, in the sample's work/
# ORMAK_DB_TYPE=SQLite uses the sample's SQLite catalogue instead of its dBase files.
# ZOLK_JOBS sets the number of parallel build jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
job=${1:-elec}
if [ "$job" = window ] && [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: the window needs an X display: set DISPLAY (for example DISPLAY=:0)" >&2
  exit 2
fi
"$root/scripts/setup.sh"

build="$root/build/release"
echo "Building ZOLKtoPDS in $build ..."
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZOLK_TESTS=OFF >/dev/null
if ! cmake --build "$build" -j"${ZOLK_JOBS:-$(nproc)}" \
    --target ZOLKtoPDS zolk_make_sample Gulvane Ostrel Tamsry ormakhelp \
    >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  echo "run.sh: the build failed; the whole log is $build/build.log" >&2
  exit 1
fi

# The sample installation: configuration, catalogues, descriptions, data files, the store of
# the off-line files, the jobs in work/ and the window's help page in html/. The fetch programs
# it names, the status display of the window's conversions ($ORMAK_HOME/bin/Tamsry) and the help
# server ormakhelp (it prints the page on this terminal) are the stand-ins; the catalogue fetch
# program answers only what the store holds.
sample="$root/build/sample"
rm -rf "$sample"
"$build/tools/fixtures/zolk_make_sample" "$sample"
if [ "$job" != window ] && [ ! -f "$sample/work/$job.Z2P" ]; then
  echo "run.sh: there is no bundled job '$job'; the jobs are:" \
    $(cd "$sample/work" && ls *.Z2P | sed 's/\.Z2P$//') "(or window)" >&2
  exit 2
fi
mkdir -p "$sample/bin"
ln -s "$build/tools/standins/Gulvane" "$build/tools/standins/Ostrel" \
  "$build/tools/standins/Tamsry" "$build/tools/standins/ormakhelp" "$sample/bin/"

export ORMAK_HOME="$sample"
export GULVANE_STORE="$sample/store"
export OSTREL_STORE_CATALOGUE="$sample/store/catalogue"
export PATH="$sample/bin:$PATH"
unset ORMAK_CONFIG ORMAK_DATA

if [ "$job" = window ]; then
  # The help server outlives the window; the stand-in ends after five idle minutes (a later
  # request starts it again).
  export ORMAKHELP_IDLE_SECONDS=300
  echo "Opening the window on $DISPLAY in $sample/work (ORMAK_HOME=$sample):"
  cd "$sample/work"
  exec "$build/app/ZOLKtoPDS"
fi

echo "Converting the job $sample/work/$job.Z2P (ORMAK_HOME=$sample):"
cd "$sample/work"
set +e
"$build/app/ZOLKtoPDS" -FName "$job" | tee "$sample/run.out"
status=${PIPESTATUS[0]}
set -e
products=$(sed -n 's/^The file \(.*\)\.CSV has been generated\.$/\1/p' "$sample/run.out")
if [ "$status" -ne 0 ] || [ -z "$products" ]; then
  echo "run.sh: the conversion ended with status $status" >&2
  exit 1
fi
echo
echo "The products:"
for base in $products; do
  echo "  table  $sample/work/$base.CSV"
  echo "  label  $sample/work/$base.LBL"
done
