#!/usr/bin/env bash
# Installs what is missing, builds the web interface, then the native program and tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/node_path.sh"
"$top/scripts/deps.sh"
if [[ -f $top/web/package.json ]]; then
  (cd "$top/web" && npm run --silent build)
fi
build=${TIRU_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
