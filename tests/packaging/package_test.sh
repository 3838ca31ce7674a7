#!/bin/bash
# Builds the Debian package from the build tree into a temporary folder, checks its file list
# and dependencies, then unpacks it (nothing is installed into the system) and runs the three
# programs and the build plug-in from the unpacked tree, as they run once installed.
# Usage: package_test.sh <build folder>. Exit 77 (skipped) without dpkg-deb or cpack.
set -u
build=$1
for tool in dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is not installed (Debian's dpkg-dev and CMake's cpack are needed)"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/westholm-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The programs must not touch the real user's folders.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
export TMP=$work/tmp TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMP"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QLTE_INIPATH

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[[ -n $deb ]] || { echo "FAIL: cpack made no .deb"; exit 1; }

# The file list: programs, window programs, plug-in, shipped data, manual pages, desktop files.
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
expected=(
    /usr/bin/quillet /usr/bin/anvil /usr/bin/quipc
    /usr/libexec/westholm/quillet-window /usr/libexec/westholm/anvil-window
    "/usr/lib/*westholm/libanvbuild.so" "/usr/lib/*westholm/libanvbuild-window.so"
    /usr/share/westholm/quillet.eas /usr/share/westholm/quillet-scripts/english.dic
    "/usr/share/man/man1/quillet.1*" "/usr/share/man/man1/anvil.1*" "/usr/share/man/man1/quipc.1*"
    /usr/share/applications/westholm-quillet.desktop
    /usr/share/applications/westholm-anvil.desktop
    /usr/share/icons/hicolor/scalable/apps/westholm-quillet.svg
    /usr/share/icons/hicolor/scalable/apps/westholm-anvil.svg
    /usr/share/mime/packages/westholm-anvil.xml
    /usr/share/bash-completion/completions/quillet
    /usr/share/bash-completion/completions/anvil
    /usr/share/bash-completion/completions/quipc
    /usr/share/doc/westholm/make-language.md /usr/share/doc/westholm/script-language.md
)
for pattern in "${expected[@]}"; do
    found=0
    while IFS= read -r f; do
        # shellcheck disable=SC2053  # the pattern is a glob on purpose
        [[ $f == $pattern ]] && { found=1; break; }
    done <"$work/files"
    ((found)) || fail "the package lacks $pattern"
done
# Nothing from the build machine or the tests goes into the package.
if grep -E '(/tests?/|/bench|_tests$|/fuzz|/usr/include|\.a$)' "$work/files"; then
    fail "the package holds files that belong to the build"
fi

# The dependencies come from the libraries the programs link: the C library and Qt's widgets
# (the window programs); the package must not depend on itself or on a development package.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libqt6widgets6 libqt6printsupport6; do
    [[ $depends =~ (^|[ ,])$package([ ,]|$) ]] || fail "Depends lacks $package"
done
[[ $depends == *westholm* || $depends == *-dev* ]] && fail "Depends names $depends"
# A C compiler is recommended (the examples and the build plug-in compile with `cc`); distcc
# and clangd are suggested.
recommends=$(dpkg-deb -f "$deb" Recommends)
suggests=$(dpkg-deb -f "$deb" Suggests)
echo "Recommends: $recommends"
echo "Suggests: $suggests"
[[ $recommends =~ (^|[ ,|])(gcc|build-essential)([ ,|]|$) ]] ||
    fail "Recommends names no C compiler: $recommends"
for package in distcc clangd; do
    [[ $suggests =~ (^|[ ,])$package([ ,]|$) ]] || fail "Suggests lacks $package"
done

# The unpacked tree works as an installed one: each program finds its parts from its own place.
root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin

# quipc compiles a message source.
printf 'HELLO = "hello, world";\n' >"$work/hello.src"
"$bin/quipc" "$work/hello.src" >"$work/quipc.out" 2>&1 || fail "quipc: $(cat "$work/quipc.out")"
[[ -s $work/hello.msg ]] || fail "quipc wrote no hello.msg"

# anvil -B -E anvbuild finds the plug-in by its short name: after the run it lists the compiler
# message the run printed, and the run's failing status is anvil's.
cat >"$work/build.mak" <<'MAK'
^vars{ compile = "echo 'main.c:3:5: error: no such thing'; exit 1"; }
^run(all, $compile){ }
MAK
(cd "$work" && "$bin/anvil" -B -E anvbuild -R build.mak >"$work/anvil.out" 2>"$work/anvil.err")
status=$?
[[ $status == 1 ]] || fail "anvil -B -E anvbuild -R: exit status $status, expected 1"
grep -q 'cannot find' "$work/anvil.err" && fail "anvil did not find the plug-in: $(cat "$work/anvil.err")"
grep -q 'no such thing' "$work/anvil.err" ||
    fail "the build plug-in listed no message: $(cat "$work/anvil.err")"

# quillet -B runs a script that saves a new file; the file's attribute template is made in the
# new user's script folder from the installed one.
mkdir -p "$XDG_CONFIG_HOME/quillet"
printf 'ins("text", 1);\nfile(save, "");\n' >"$XDG_CONFIG_HOME/quillet/MAIN.SCR"
(cd "$work" && "$bin/quillet" -B new.txt >"$work/quillet.out" 2>&1)
status=$?
[[ $status == 0 ]] || fail "quillet -B: exit status $status: $(cat "$work/quillet.out")"
[[ -f $work/new.txt ]] || fail "quillet -B did not save new.txt"
cmp -s "$XDG_CONFIG_HOME/quillet/quillet.eas" "$root/usr/share/westholm/quillet.eas" ||
    fail "the new user's template is not the installed one"
cmp -s "$XDG_CONFIG_HOME/quillet/english.dic" "$root/usr/share/westholm/quillet-scripts/english.dic" ||
    fail "the new user's dictionary is not the installed one"

# Window mode finds its window program under libexec: with -X it makes and ends on success.
cat >"$work/window.mak" <<'MAK'
^run(all, "echo built >built.txt"){ }
MAK
(cd "$work" && QT_QPA_PLATFORM=offscreen timeout 120 "$bin/anvil" -X window.mak \
    >"$work/window.out" 2>&1)
status=$?
[[ $status == 0 && -f $work/built.txt ]] ||
    fail "anvil -X in its window: exit status $status: $(cat "$work/window.out")"

if ((failures)); then
    echo "$failures check(s) failed; package file list:"
    cat "$work/files"
    exit 1
fi
echo "package $(basename "$deb") checked"
