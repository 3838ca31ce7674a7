#!/usr/bin/env bash
# The programs that ./run and ./test call (directly, or through a tool that needs them, as cpack
# needs `file`) are listed in scripts/tools.txt; each must come from a package that
# scripts/setup.sh installs, from a package those depend on, or from Debian's minimal base (the
# packages of priority "required", and apt), which every Debian root has. A program that a
# machine happens to have for another reason would otherwise hide a missing install step.
#
#   scripts/check_tools.sh           checks every program of tools.txt, and that the programs
#                                    the tests and scripts name in the ways a scan can see
#                                    (find_program, `command -v`, execlp) are listed (CTest
#                                    runs this: Setup.ToolsComeFromSetupPackages)
#   scripts/check_tools.sh --trace   builds, runs ./run's batch part and the whole suite under
#                                    strace and lists every system program started that no
#                                    package of such a root provides (slow: a manual check
#                                    after new tests; it also sees what a tool calls in turn)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh --functions

list=scripts/tools.txt
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The programs of tools.txt: the first word of each line that is not blank or a comment;
# with an argument, only those whose second word is that one ("optional") or none ("").
listed_tools() {
  sed -e 's/#.*//' "$list" |
    awk -v only="${1-all}" 'NF && (only == "all" || $2 == only) { print $1 }' | sort -u
}

# The installed packages that own the given paths, one "path<TAB>package" line for each path
# a package owns (one search for all of them: the package database is large).
owners() {
  dpkg-query -S "$@" 2>/dev/null | grep -v '^diversion by' |
    awk '{ at = index($0, ": /"); path = substr($0, at + 2); owner = substr($0, 1, at - 1)
           sub(/,.*/, "", owner); sub(/:.*/, "", owner); print path "\t" owner }' || true
}

# The paths under which the package database may know the program at `path`: the path itself,
# without the /usr of a merged /usr (the database names /bin/sh), and where its links lead.
names_of() {
  local path=$1 resolved
  resolved=$(readlink -f "$path")
  printf '%s\n' "$path" "${path#/usr}" "$resolved" "${resolved#/usr}"
}

# The package owning the first of the names (names_of) that `known` (owners' lines) holds.
owner_in() {
  local known=$1 path=$2 name owner
  while IFS= read -r name; do
    owner=$(awk -F'\t' -v p="$name" '$1 == p { print $2; exit }' <<<"$known")
    [[ -n $owner ]] && { echo "$owner"; return 0; }
  done < <(names_of "$path")
  return 1
}

# The packages a clean root has after setup.sh: the required ones and apt, the packages
# setup.sh installs, and everything those depend on (Depends and Pre-Depends; the first
# installed choice of an alternative), read from the installed package database.
provided_packages() {
  dpkg-query -W -f='${Package}\t${Priority}\t${Depends}, ${Pre-Depends}\n' |
    awk -F'\t' -v roots="apt ${WESTHOLM_PACKAGES[*]}" '
      {
        installed[$1] = 1
        deps[$1] = $3
        if ($2 == "required") root[$1] = 1
      }
      END {
        n = split(roots, r, " ")
        for (i = 1; i <= n; i++) root[r[i]] = 1
        for (p in root) if (p in installed) queue[++tail] = p
        for (p in root) seen[p] = 1
        for (head = 1; head <= tail; head++) {
          m = split(deps[queue[head]], groups, ",")
          for (g = 1; g <= m; g++) {
            k = split(groups[g], choices, "|")
            for (c = 1; c <= k; c++) {
              name = choices[c]
              gsub(/\(.*\)/, "", name)
              gsub(/:[a-z0-9]+/, "", name)
              gsub(/[ \t]/, "", name)
              if (name == "" || !(name in installed)) continue
              if (!(name in seen)) { seen[name] = 1; queue[++tail] = name }
              break
            }
          }
        }
        for (p in seen) print p
      }' | sort -u
}

check_listed() {
  local provided tool path owner known
  local -A pathOf
  local names=()
  provided=$(provided_packages)
  while IFS= read -r tool; do
    if ! path=$(command -v "$tool"); then
      fail "$tool is not installed (listed in $list; setup.sh installs what provides it)"
      continue
    fi
    pathOf[$tool]=$path
    mapfile -t -O "${#names[@]}" names < <(names_of "$path")
  done < <(listed_tools "")
  known=$(owners "${names[@]}")
  for tool in "${!pathOf[@]}"; do
    path=${pathOf[$tool]}
    if ! owner=$(owner_in "$known" "$path"); then
      fail "$tool ($path) belongs to no package: setup.sh cannot install it"
      continue
    fi
    grep -qxF "$owner" <<<"$provided" ||
      fail "$tool comes from $owner, which neither setup.sh's packages nor Debian's base bring"
  done
}

# Programs named where a scan can see them: CMake's find_program, `command -v` in scripts and
# tests, the programs the tests start by name with execlp or execvp, and those named by a path
# in /bin or /usr/bin. (Commands inside shell and make texts are not scanned: --trace sees them.)
named_tools() {
  local files
  mapfile -t files < <(find test run scripts tests CMakeLists.txt cmake packaging -type f \
    \( -name '*.sh' -o -name '*.cpp' -o -name '*.h' -o -name '*.cmake' -o -name CMakeLists.txt \
    -o -name test -o -name run \) ! -name check_tools.sh)
  {
    grep -ohE 'find_program\([A-Z_]+ [A-Za-z0-9._+-]+' "${files[@]}" | awk '{ print $2 }'
    grep -ohE 'command -v [A-Za-z0-9._+-]+' "${files[@]}" | awk '{ print $3 }'
    grep -ohE 'exec[lv]p\("[A-Za-z0-9._+-]+"' "${files[@]}" | sed -E 's/.*\("//; s/"$//'
    grep -ohE '"/(usr/)?s?bin/[A-Za-z0-9._+-]+' "${files[@]}" | sed -E 's|.*/||'
  } | sort -u
}

check_named() {
  local listed tool
  listed=$(listed_tools)
  while IFS= read -r tool; do
    grep -qxF "$tool" <<<"$listed" || fail "$tool is called but not listed in $list"
  done < <(named_tools)
}

# Runs ./run's batch part and the suite under strace; lists every system program that was
# started and that no package of a clean root after setup.sh provides.
trace() {
  command -v strace >/dev/null || { echo "strace is needed for --trace" >&2; exit 2; }
  westholm_install_packages "${WESTHOLM_PACKAGES[@]}"
  westholm_configure build
  westholm_build
  local log provided path owner missing=0
  log=$(mktemp -d)
  trap 'rm -rf "$log"' RETURN
  env -u DISPLAY -u WAYLAND_DISPLAY strace -f -qq --seccomp-bpf -e trace=execve -e signal=none \
    -o "$log/run" ./run >/dev/null 2>&1 || echo "./run failed under strace"
  strace -f -qq --seccomp-bpf -e trace=execve -e signal=none -o "$log/test" \
    ctest --test-dir build -j 2 >"$log/ctest.out" 2>&1 || echo "some tests failed under strace"
  # execve("/usr/bin/file", ...) = 0: the programs that started, outside the build tree.
  sed -nE 's/^[0-9]+ +execve\("([^"]+)".* = 0$/\1/p' "$log/run" "$log/test" |
    grep -E '^/(usr/)?(s?bin|lib|libexec)/' | sort -u >"$log/started"
  provided=$(provided_packages)
  local known names=()
  while IFS= read -r path; do
    mapfile -t -O "${#names[@]}" names < <(names_of "$path")
  done <"$log/started"
  known=$(owners "${names[@]}")
  echo "$(wc -l <"$log/started") system programs started; those no package of a clean root has:"
  while IFS= read -r path; do
    if ! owner=$(owner_in "$known" "$path"); then
      echo "  $path (no package)"
      missing=$((missing + 1))
    elif ! grep -qxF "$owner" <<<"$provided"; then
      echo "  $path ($owner)"
      missing=$((missing + 1))
    fi
  done <"$log/started"
  ((missing == 0)) || exit 1
}

case ${1:-} in
  "")
    if ! command -v dpkg-query >/dev/null; then
      echo "SKIPPED: no dpkg-query (the check is for Debian, where setup.sh installs packages)"
      exit 77
    fi
    check_listed
    check_named
    if ((failures)); then
      echo "$failures program(s) not provided by setup.sh's packages or not listed"
      exit 1
    fi
    echo "every program in $list comes from setup.sh's packages or Debian's base"
    ;;
  --trace)
    trace
    ;;
  *)
    echo "usage: scripts/check_tools.sh [--trace]" >&2
    exit 2
    ;;
esac
