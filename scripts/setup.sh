# Shared by ./run and ./test: install what is missing, configure and build in build/.
# Sourced, not run; the caller has set -euo pipefail and changed to the top folder.

# Debian packages the build and the tests need.
WESTHOLM_PACKAGES=(
  g++ cmake ninja-build pkgconf
  libgtest-dev libgmock-dev
  # Qt 6 Widgets for the windowed programs. libqt6gui6 holds the offscreen platform that the
  # widget tests use; a font lets it measure text.
  qt6-base-dev libqt6gui6 fonts-dejavu-core
  # The C compiler that builds ./run's example project; GNU make, with ninja the make
  # benchmark's yardsticks.
  gcc make
)

westholm_missing_packages() {
  local pkg status
  for pkg in "${WESTHOLM_PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || printf '%s\n' "$pkg"
  done
}

westholm_install_packages() {
  local missing
  mapfile -t missing < <(westholm_missing_packages)
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  if ((EUID != 0)); then
    if command -v sudo >/dev/null; then
      sudo=(sudo)
    else
      echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

westholm_build() {
  if [[ ! -f build/build.ninja ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  # ninja's "no work to do" is the only line an up-to-date build would print.
  cmake --build build -j 2 -- --quiet 2>&1 | sed '/^ninja: no work to do\.$/d'
}

westholm_install_packages
westholm_build
