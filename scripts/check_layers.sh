#!/usr/bin/env bash
# Fails on an #include that points up the layers of src/: a room may include only itself and
# the rooms below it. core is the floor; files, docs and app stand on it (docs reads through
# files); commands binds them; shell, the only room with GTK and WebKit, may include anything.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

declare -A allowed=(
  [core]="core"
  [files]="core files"
  [docs]="core files docs"
  [app]="core app"
  [commands]="core files docs app commands"
  [pac_eval]="core app pac_eval"
  [shell]="core files docs app commands shell"
)

status=0
for dir in "$src"/*/; do
  room=$(basename "$dir")
  if [[ -z ${allowed[$room]+set} ]]; then
    echo "src/$room: a room missing from the layer table in $0"
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    [[ " ${allowed[$room]} " == *" $target "* ]] && continue
    echo "${file#"$src"/}:$line: $room may not include $target/ (it may include: ${allowed[$room]})"
    status=1
  done < <(grep -rnoE '^#include "[a-z_]+/' "$dir" | sed -E 's/#include "([a-z_]+)\//\1/')
done
[[ $status == 0 ]] && echo "includes follow the layers"
exit $status
