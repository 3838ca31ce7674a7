#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, ASan and UBSan; clang is installed when
# missing) in build-fuzz/ and runs each target fuzz/CMakeLists.txt defines for the given number
# of seconds, from its seed corpus fuzz/corpus/<name>/ when it has one, printing one line per
# target:
#     <name>: <executions> execs, <crashes> crashes
# A crash, a broken property, a hang (a run over 30 s), a leak or running out of memory counts
# as a crash; the script then ends non-zero, and the input that did it is kept in
# build-fuzz/findings/<name>/ with the target's log. New inputs found are not kept: the committed
# corpora stay small seeds.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]   (default: every target)
#   FUZZ_JOBS=2 scripts/fuzz.sh 600    runs two targets at a time
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
if ! [[ $seconds =~ ^[0-9]+$ && $seconds -gt 0 && $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: [FUZZ_JOBS=n] scripts/fuzz.sh [seconds per target] [target...]" >&2
  exit 2
fi
# The targets are those fuzz/CMakeLists.txt defines, whether or not they have a seed corpus.
mapfile -t targets < <(sed -n 's/^westholm_fuzz_target(\([A-Za-z0-9_]*\)[ )].*/\1/p' fuzz/CMakeLists.txt)
names=("${@:2}")
((${#names[@]} == 0)) && names=("${targets[@]}")
for name in "${names[@]}"; do
  [[ " ${targets[*]} " == *" $name "* ]] || { echo "no fuzz target $name in fuzz/CMakeLists.txt" >&2; exit 2; }
done

source scripts/setup.sh --functions
westholm_install_packages "${WESTHOLM_PACKAGES[@]}" "${WESTHOLM_FUZZ_PACKAGES[@]}"
CC=clang CXX=clang++ westholm_configure build-fuzz -DWESTHOLM_FUZZ=ON -DBUILD_TESTING=OFF \
  -DWESTHOLM_BENCH=OFF
westholm_build build-fuzz fuzz_targets

# Runs in memory where it can: the targets write files on every run.
base=/dev/shm
[[ -d $base && -w $base ]] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/westholm-fuzz-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
command -v llvm-symbolizer >/dev/null && export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer)

# One target: its own folder for new inputs, findings and the files it makes.
run_target() {
  local name=$1 dir=$work/$1
  mkdir -p "$dir/corpus" "$dir/findings" "$dir/files"
  # A target without a seed corpus starts from nothing.
  local seeds=()
  [[ -d fuzz/corpus/$name ]] && seeds=("fuzz/corpus/$name")
  local status=0
  WESTHOLM_FUZZ_FOLDER=$dir/files nice -n 10 "build-fuzz/fuzz/fuzz_$name" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" \
    "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1 || status=$?
  echo "$status" >"$dir/status"
}

for name in "${names[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_target "$name" &
done
wait

failed=0
for name in "${names[@]}"; do
  dir=$work/$name
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)
  crashes=$(find "$dir/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o \
    -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  # A run that ended badly without leaving an input (it could not start) counts as one too.
  if (($(cat "$dir/status") != 0 && crashes == 0)); then crashes=1; fi
  echo "$name: ${execs:-0} execs, $crashes crashes"
  if ((crashes > 0)); then
    failed=1
    kept=build-fuzz/findings/$name
    mkdir -p "$kept"
    cp "$dir"/findings/* "$dir/log" "$kept/" 2>/dev/null || true
    echo "  findings and log kept in $kept/; the log ends:" >&2
    grep -v '^#[0-9]' "$dir/log" | tail -n 40 | sed 's/^/  /' >&2
  fi
done
exit "$failed"
