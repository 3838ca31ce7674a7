#!/usr/bin/env bash
# ./test sanitize: the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (any undefined behaviour ends the test), then the test programs that run threads built with
# ThreadSanitizer. Each build has its own folder (build-asan/, build-tsan/); Qt stays as Debian
# ships it, so reports inside Qt's own threads are suppressed (tests/sanitizers/).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh --functions
westholm_install_packages "${WESTHOLM_PACKAGES[@]}"
suppressions=$PWD/tests/sanitizers

# The test programs with threads of their own: make runs and their capture, anvil's window and
# job runner, De-Tab's worker, the find threads, the window link and the edit link, exit lists,
# the script thread (alone, in batch mode and under quillet's window), the build plug-in's thread.
# A new program with threads goes here too.
THREADED_TESTS=(platform_tests editor_core_tests editor_files_tests editor_link_tests
                editor_find_tests editor_script_tests editor_front_tests editor_app_tests
                anvil_engine_tests anvil_window_tests anvbuild_tests)

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the whole suite (build-asan/)"
westholm_configure build-asan -DWESTHOLM_SANITIZE=address -DWESTHOLM_BENCH=OFF
westholm_build build-asan
ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1 \
LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j 2

echo "== ThreadSanitizer: the test programs with threads (build-tsan/)"
westholm_configure build-tsan -DWESTHOLM_SANITIZE=thread -DWESTHOLM_BENCH=OFF
# The programs the tests start (anvil -B, the link peer) are built too, and checked as they run.
westholm_build build-tsan "${THREADED_TESTS[@]}"
export TSAN_OPTIONS=suppressions=$suppressions/tsan.supp:print_suppressions=0:halt_on_error=1:second_deadlock_stack=1
failed=()
for program in "${THREADED_TESTS[@]}"; do
  path=$(find build-tsan/tests -type f -name "$program" -perm -u+x | head -n 1)
  log=build-tsan/$program.log
  if "$path" --gtest_brief=1 >"$log" 2>&1; then
    echo "$program: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log" | head -n 1), passed"
  else
    echo "$program: FAILED (log: $log)"
    tail -n 60 "$log"
    failed+=("$program")
  fi
done
((${#failed[@]} == 0)) || { echo "ThreadSanitizer: failed: ${failed[*]}"; exit 1; }
