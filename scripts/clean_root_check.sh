#!/usr/bin/env bash
# A manual check that the README's two commands work on a clean Debian 12 machine: debootstrap
# makes a minimal root (its minbase variant: the required packages and apt) in a folder, the
# committed source tree is copied into it, and ./run and ./test run there as root. Nothing of
# this machine's installed packages can then hide a missing install step in scripts/setup.sh.
#
#   scripts/clean_root_check.sh [--packages] [folder]
#
# --packages only installs setup.sh's packages in the root and runs scripts/check_tools.sh
# there (minutes, not the hour a whole build and suite on two cores take). The folder (default
# /var/tmp/westholm-clean-root) is made anew; it is left for a second look (remove it with
# rm -rf once the mounts below are gone, which the script undoes itself). Needs root, and the
# Debian mirror this machine's apt uses; installs debootstrap when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh --functions

packages_only=0
if [[ ${1:-} == --packages ]]; then
  packages_only=1
  shift
fi
root=${1:-/var/tmp/westholm-clean-root}
((EUID == 0)) || { echo "run as root: debootstrap and chroot need it" >&2; exit 2; }

# The mirror this machine's apt takes bookworm from: a one-line source ("deb [options] URI
# bookworm main") or a deb822 stanza whose Suites name bookworm. Only enabled source files.
sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
mirror=$({ cat "${sources[@]}" 2>/dev/null || true; } | awk '
  /^deb[[:space:]]/ { sub(/\[[^]]*\][[:space:]]*/, ""); if ($3 == "bookworm") { print $2; exit } }
  /^URIs:/ { uri = $2 }
  /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") { print uri; exit } }
  /^$/ { uri = "" }')
[[ -n $mirror ]] || { echo "no Debian mirror found in this machine's apt sources" >&2; exit 2; }
westholm_install_packages debootstrap

rm -rf "$root"
mkdir -p "$root"
echo "== debootstrap --variant=minbase bookworm $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
  tail -n 20 "$root.debootstrap.log"
  exit 1
}
mkdir -p "$root/src"
git archive HEAD | tar -x -C "$root/src"

mounts=()
unmount() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" || true; done
}
trap unmount EXIT
for m in proc sys dev dev/pts dev/shm; do
  mount --bind "/$m" "$root/$m"
  mounts+=("$root/$m")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

if ((packages_only)); then
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c \
    'set -euo pipefail; cd /src; source scripts/setup.sh --functions
     westholm_install_packages "${WESTHOLM_PACKAGES[@]}"; scripts/check_tools.sh'
else
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c \
    'set -euo pipefail; cd /src; ./run; ./test'
fi
echo "== the clean root passed"
