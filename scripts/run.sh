#!/usr/bin/env bash
# Builds everything and starts the program; without a display it runs under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/node_path.sh"
build=${TIRU_BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
program=$build/harnic-tiru
"$top/scripts/install_desktop_entry.sh" "$program"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display found: starting Harnic Tiru under Xvfb (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- "$program" "$@"
fi
exec "$program" "$@"
