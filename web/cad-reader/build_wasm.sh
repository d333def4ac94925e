#!/usr/bin/env bash
# Builds tiru_cad_reader.wasm with Debian's clang for wasm32-wasi, when a source is newer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/out/tiru_cad_reader.wasm
sources=("$here"/*.c)
if [[ -f $out ]]; then
  stale=0
  for f in "${sources[@]}" "$here"/*.h "$0"; do [[ $f -nt $out ]] && stale=1; done
  ((stale)) || exit 0
fi
mkdir -p "$here/out"
clang=$(command -v clang-14 || command -v clang)
"$clang" --target=wasm32-wasi --sysroot=/usr -std=c11 -Os -flto -Wall -Wextra -Werror \
  -nostartfiles -Wl,--no-entry -Wl,--lto-O2 -Wl,--strip-all \
  -o "$out.tmp" "${sources[@]}"
mv "$out.tmp" "$out"
