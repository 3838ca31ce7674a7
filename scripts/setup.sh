# Shared by ./run, ./test and scripts/fuzz.sh: install what is missing, configure and build.
# Sourced, not run; the caller has set -euo pipefail and changed to the top folder. Sourced
# without arguments it installs WESTHOLM_PACKAGES and builds build/; with --functions it only
# defines what follows, for a caller that needs other packages or another build folder.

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
  # The compiler wrapper and its daemon: the test that compiles the example through a daemon
  # on 127.0.0.1 with anvil's parallel jobs.
  distcc
  # The package and its checks: cpack's dependency scan (dpkg-shlibdeps, and `file`, with which
  # cpack finds the programs to scan), the desktop-entry validator and the manual pages'
  # formatter.
  dpkg-dev file desktop-file-utils groff-base
  # The English word list the build turns into the shipped dictionary, and the spelling
  # benchmark's yardsticks.
  wamerican hunspell hunspell-en-us aspell aspell-en
  # pdftotext: the printing tests read the printed PDF back.
  poppler-utils
)
# What the fuzz targets need besides: clang with its sanitizer runtimes and libFuzzer, and the
# symbolizer that turns a finding's addresses into source lines. (g++ brings its own ASan, UBSan
# and TSan runtimes, so ./test sanitize needs nothing more.)
WESTHOLM_FUZZ_PACKAGES=(clang libclang-rt-14-dev llvm)

# The packages among the arguments that are not installed.
westholm_missing_packages() {
  local pkg status
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || printf '%s\n' "$pkg"
  done
}

# Installs the packages among the arguments that are missing.
westholm_install_packages() {
  local missing
  mapfile -t missing < <(westholm_missing_packages "$@")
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

# Configures build folder $1 once, with the cmake options that follow (ccache when installed).
westholm_configure() {
  local folder=$1
  shift
  [[ -f $folder/build.ninja ]] && return 0
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
}

# Builds targets of a configured folder: westholm_build [folder [target...]] (default build/).
westholm_build() {
  local folder=${1:-build}
  local targets=()
  (($# > 1)) && targets=(--target "${@:2}")
  # ninja's "no work to do" is the only line an up-to-date build would print.
  cmake --build "$folder" -j 2 "${targets[@]}" -- --quiet 2>&1 | sed '/^ninja: no work to do\.$/d'
}

if [[ ${1:-} != --functions ]]; then
  westholm_install_packages "${WESTHOLM_PACKAGES[@]}"
  westholm_configure build
  westholm_build
fi
