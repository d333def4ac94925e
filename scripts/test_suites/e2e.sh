#!/usr/bin/env bash
# End to end: the real program under Xvfb, driven by WebKitWebDriver through selenium-webdriver.
# Prints "e2e: N passed, N failed"; fails when any test fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
export TIRU_BUILD_DIR=${TIRU_BUILD_DIR:-$top/build}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cd "$top/web" || exit 1
xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
  npx vitest run --config test/e2e/vitest.config.ts "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if ! grep -q '^e2e: ' "$log"; then
  echo "e2e: 0 passed, 1 failed"
  exit 1
fi
exit "$status"
