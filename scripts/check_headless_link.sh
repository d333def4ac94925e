#!/usr/bin/env bash
# Fails when a headless binary pulls in GTK or WebKit.
set -euo pipefail
if ldd "$1" | grep -Ei 'gtk|webkit|javascriptcore'; then
  echo "headless binary links a desktop library: $1" >&2
  exit 1
fi
