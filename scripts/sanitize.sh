#!/usr/bin/env bash
# ./test sanitize: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (any undefined behaviour ends the test), then every test program built with ThreadSanitizer.
# Each build has its own folder (build-asan/, build-tsan/); Qt stays as Debian ships it, so
# reports inside Qt's own threads are suppressed (tests/sanitizers/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh --functions
westholm_install_packages "${WESTHOLM_PACKAGES[@]}"
suppressions=$PWD/tests/sanitizers

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite (build-asan/)"
westholm_configure build-asan -DWESTHOLM_SANITIZE=address -DWESTHOLM_BENCH=OFF
westholm_build build-asan
ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j 2

echo "== ThreadSanitizer: every test program (build-tsan/)"
westholm_configure build-tsan -DWESTHOLM_SANITIZE=thread -DWESTHOLM_BENCH=OFF
# The build lists its test programs (tests/CMakeLists.txt): all of them run, so one that starts
# threads cannot be left out. The programs the tests start (anvil -B, the link peer) are built
# with them, and checked as they run. (Configuring again writes the list in a folder configured
# before it existed.)
cmake build-tsan >/dev/null
mapfile -t programs < <(cut -d' ' -f1 build-tsan/test_programs.txt)
((${#programs[@]} > 0)) || { echo "build-tsan/test_programs.txt lists no test program" >&2; exit 1; }
westholm_build build-tsan "${programs[@]}"
export TSAN_OPTIONS=suppressions=$suppressions/tsan.supp:print_suppressions=0:halt_on_error=1:second_deadlock_stack=1
failed=()
while read -r program path <&3; do
  log=build-tsan/$program.log
  if "$path" --gtest_brief=1 </dev/null >"$log" 2>&1; then
    echo "$program: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log" | head -n 1), passed"
  else
    echo "$program: FAILED (log: $log)"
    tail -n 60 "$log"
    failed+=("$program")
  fi
done 3<build-tsan/test_programs.txt
((${#failed[@]} == 0)) || { echo "ThreadSanitizer: failed: ${failed[*]}"; exit 1; }
