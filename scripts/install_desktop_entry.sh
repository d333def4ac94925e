#!/usr/bin/env bash
# Installs the program's desktop entry for the current user, so that the desktop can open the
# program's file types with it and make it their default. Safe to run again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$1
applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$applications"

# Exec quoting of desktop entries: the path in double quotes with \ " ` $ escaped, and then
# every backslash doubled once more for the key file.
quoted=$(printf '%s' "$program" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')
entry=$applications/com.quob.harnicvelt.desktop
temporary=$(mktemp "$applications/.com.quob.harnicvelt.desktop.XXXXXX")
while IFS= read -r line; do
  if [[ $line == Exec=* ]]; then
    printf 'Exec="%s" %%U\n' "$quoted"
  else
    printf '%s\n' "$line"
  fi
done <"$top/config/com.quob.harnicvelt.desktop" >"$temporary"
chmod 644 "$temporary"
mv -f "$temporary" "$entry"

# The MIME cache lets file managers offer the program for its types.
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$applications" || true
fi
