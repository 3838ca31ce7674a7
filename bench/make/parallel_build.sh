#!/bin/bash
# Times whole builds of a generated C project from clean: anvil -B -J<n> against GNU make -j<n>
# on an equivalent makefile, at one and two jobs, and the no-op check of each afterwards.
#
#   bench/make/parallel_build.sh <anvil program> [sources] [runs]      (defaults 200 5)
#
# Each source includes three of twenty headers. For each build the median of `runs` clean
# builds is printed, and the ratio anvil / make at the same job count (below 1: anvil faster).
set -euo pipefail
anvil=${1:?usage: parallel_build.sh <anvil program> [sources] [runs]}
sources=${2:-200}
runs=${3:-5}
anvil=$(readlink -f "$anvil")
folder=$(mktemp -d "${TMPDIR:-/tmp}/anvil-jobs-bench-XXXXXX")
trap 'rm -rf "$folder"' EXIT
cd "$folder"

for ((h = 0; h < 20; h++)); do
  printf '#pragma once\nstatic inline int h%d(int x) { return x * %d + 1; }\n' "$h" "$h" > "h$h.h"
done
objects=()
{
  printf 'The generated project.\n'
} > project.mak
: > Makefile
for ((s = 0; s < sources; s++)); do
  a=$((s % 20)) b=$(((s * 7 + 3) % 20)) c=$(((s * 13 + 5) % 20))
  {
    printf '#include "h%d.h"\n#include "h%d.h"\n#include "h%d.h"\n' "$a" "$b" "$c"
    for ((f = 0; f < 12; f++)); do
      printf 'int s%d_f%d(int x) { int t = 0; for (int i = 0; i < x; ++i) t += h%d(i) ^ h%d(t) ^ h%d(x); return t; }\n' \
        "$s" "$f" "$a" "$b" "$c"
    done
  } > "s$s.c"
  objects+=("s$s.o")
  printf '^make(s%d.o,\n  cc -O1 -c s%d.c -o s%d.o "|| exit $?"\n  , 0){ s%d.c; h%d.h; h%d.h; h%d.h; }\n' \
    "$s" "$s" "$s" "$s" "$a" "$b" "$c" >> project.mak
  printf 's%d.o: s%d.c h%d.h h%d.h h%d.h\n\tcc -O1 -c s%d.c -o s%d.o\n' \
    "$s" "$s" "$a" "$b" "$c" "$s" "$s" >> Makefile
done
printf 'int main(void) { return 0; }\n' > main.c
objects+=("main.o")
printf '^make(main.o,\n  cc -O1 -c main.c -o main.o "|| exit $?"\n  , 0){ main.c; }\n' >> project.mak
printf 'main.o: main.c\n\tcc -O1 -c main.c -o main.o\n' >> Makefile
{
  printf '^make(prog,\n  cc -o prog $*.o "|| exit $?"\n  , 0){\n'
  printf '  %s;\n' "${objects[@]}"
  printf '}\n'
} >> project.mak
{
  printf 'prog: %s\n\tcc -o prog %s\n' "${objects[*]}" "${objects[*]}"
} > Makefile.head
cat Makefile >> Makefile.head && mv Makefile.head Makefile

now() { date +%s.%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
clean() { rm -f ./*.o prog; }

# Prints the median seconds of `runs` clean builds of the command, then of `runs` no-op checks.
time_builds() {
  local build=() noop=() t
  for ((r = 0; r < runs; r++)); do
    clean
    t=$(now); "$@" > /dev/null 2>&1 || { echo "build failed: $*" >&2; exit 1; }
    build+=("$(echo "$(now) - $t" | bc)")
    [ -x prog ] || { echo "no program after: $*" >&2; exit 1; }
    t=$(now); "$@" > /dev/null 2>&1
    noop+=("$(echo "$(now) - $t" | bc)")
  done
  printf '%s %s\n' "$(printf '%s\n' "${build[@]}" | median)" "$(printf '%s\n' "${noop[@]}" | median)"
}

printf '%d sources, median of %d runs, %d cores (shared machines vary: compare ratios)\n' \
  "$sources" "$runs" "$(nproc)"
for jobs in 1 2; do
  read -r ab an < <(time_builds "$anvil" -B -R -J$jobs project.mak)
  read -r mb mn < <(time_builds make -r -j$jobs)
  printf 'jobs %d: anvil %6.2f s  make %6.2f s  ratio %.2f   no-op: anvil %.3f s  make %.3f s\n' \
    "$jobs" "$ab" "$mb" "$(echo "$ab / $mb" | bc -l)" "$an" "$mn"
done
