#!/usr/bin/env bash
# Compares the live command table with the manifest the page's tests read; on a difference
# it shows it and says how to take the new table over.
set -euo pipefail
printer=$1 checked_in=$2 live=$3
"$printer" > "$live"
if ! diff -u "$checked_in" "$live"; then
  echo "The command table differs from $checked_in."
  echo "If the change is meant, update the page's wrappers and fake rows, then: cp $live $checked_in"
  exit 1
fi
echo "command manifest matches the table"
