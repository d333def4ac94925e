#!/usr/bin/env bash
# Builds everything, then runs every test suite; fails when any suite fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/node_path.sh"
build=${TIRU_BUILD_DIR:-$top/build}
"$top/scripts/build.sh" || exit 1

failed_suites=()
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
run_suite() {
  local name=$1; shift
  echo "=== $name"
  "$@" 2>&1 | tee "$logs/$name.log"
  ((PIPESTATUS[0] == 0)) || failed_suites+=("$name")
}

# Only the end of a run's output may be kept, so each failed suite's failing
# lines are repeated there.
repeat_failures() {
  local name
  for name in "${failed_suites[@]}"; do
    echo "--- failures in $name"
    sed 's/\x1b\[[0-9;]*m//g' "$logs/$name.log" \
      | grep -E '^ *(×|FAIL)|Error:|^\s+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess)' \
      | head -60
  done
}

native_suite() {
  local log
  log=$(mktemp)
  (cd "$build" && ctest -j"$(nproc)" --timeout 600 --output-on-failure) 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  # ctest's summary: "NN% tests passed, F tests failed out of T"
  local failed total
  failed=$(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/p' "$log" | tail -1)
  total=$(sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/p' "$log" | tail -1)
  rm -f "$log"
  if [[ -z $total ]]; then echo "native: 0 passed, 1 failed"; return 1; fi
  echo "native: $((total - failed)) passed, $failed failed"
  return "$status"
}

run_suite native native_suite
run_suite web-unit bash -c "cd '$top/web' && npm run --silent test:unit"
run_suite web-browser bash -c "cd '$top/web' && npm run --silent test:browser"
for extra in "$top"/scripts/test_suites/*.sh; do
  [[ -e $extra ]] || continue
  run_suite "$(basename "$extra" .sh)" "$extra"
done

if ((${#failed_suites[@]})); then
  repeat_failures
  echo "FAILED suites: ${failed_suites[*]}"
  exit 1
fi
echo "all suites passed"
