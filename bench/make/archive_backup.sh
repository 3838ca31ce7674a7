#!/bin/bash
# Times a whole backup of a generated project into an empty folder: anvil -B -K (copies verified,
# the disk size set with ANVIL_DISK_SIZE so the archive's space is counted as with folder disks)
# against cp -a of the same files, at two sizes, so that growth with the number of files shows.
#
#   bench/make/archive_backup.sh <anvil program> [files] [runs]      (defaults 1000 5)
#
# The files lie in folders of fifty. For each size the median of `runs` backups is printed, the
# time per file, and the ratio anvil / cp (a linear backup keeps the ratio about the same at
# both sizes). Verified copies are flushed to the disk one by one, so on a disk the figures are
# mostly the disk's; TMPDIR=/dev/shm (a tmpfs) shows anvil's own work.
set -euo pipefail
anvil=${1:?usage: archive_backup.sh <anvil program> [files] [runs]}
files=${2:-1000}
runs=${3:-5}
anvil=$(readlink -f "$anvil")
folder=$(mktemp -d "${TMPDIR:-/tmp}/anvil-archive-bench-XXXXXX")
trap 'rm -rf "$folder"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now() { date +%s.%N; }

for count in "$files" $((files * 2)); do
  project="$folder/p$count"
  mkdir -p "$project/proj"
  {
    printf '^projectroot(%s/proj);\n^files{\n' "$project"
    for ((i = 0; i < count; i++)); do
      sub="$project/proj/d$((i / 50))"
      mkdir -p "$sub"
      head -c $((200 + i % 3000)) /dev/zero | tr '\0' 'x' > "$sub/f$i.c"
      printf '  %s/f%d.c;\n' "$sub" "$i"
    done
    printf '}\n'
  } > "$project/p.mak"
  anvilTimes=() cpTimes=()
  for ((r = 0; r < runs; r++)); do
    rm -rf "$project/save" "$project/copy"
    start=$(now)
    ANVIL_DISK_SIZE=100000000000 "$anvil" -B -K "$project/save" "$project/p.mak" > /dev/null 2>&1
    anvilTimes+=("$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')")
    start=$(now)
    cp -a "$project/proj" "$project/copy"
    cpTimes+=("$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')")
  done
  a=$(printf '%s\n' "${anvilTimes[@]}" | median)
  c=$(printf '%s\n' "${cpTimes[@]}" | median)
  awk -v n="$count" -v a="$a" -v c="$c" 'BEGIN {
    printf "%6d files: anvil -B -K %.3f s (%.1f us a file), cp -a %.3f s, ratio %.1f\n",
           n, a, a * 1000000 / n, c, a / c }'
done
