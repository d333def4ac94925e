#!/usr/bin/env bash
# The native test suites built with AddressSanitizer and UndefinedBehaviorSanitizer (into build-sanitize/)
# and run; any sanitiser report fails its test. Set-up and the web build come from scripts/build.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TIRU_SANITIZE_BUILD_DIR:-$top/build-sanitize}
jobs=${TIRU_JOBS:-$(nproc)}
[[ -f $top/web/dist/index.html ]] || "$top/scripts/build.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRU_SANITIZE=address,undefined \
  -DTIRU_TEST_PROGRAMS=OFF -DTIRU_STEP2GLB=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target tiru_core_tests tiru_app_tests tiru_files_tests tiru_docs_tests \
  tiru_shell_tests tiru-pac-eval
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/scripts/sanitize_suppressions.txt:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The link check looks at the normal build's libraries only.
ctest --test-dir "$build" -L native -E headless_libraries_link_without_gtk -j"$jobs" --output-on-failure
