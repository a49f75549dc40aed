#!/usr/bin/env bash
# apply-patch.sh <patch>, in the source folder
# Applies the patch to sources that hold the first line it removes; sources
# of a version without that line need none.
set -euo pipefail

patch=$1
target=$(sed -n 's|^+++ b/||p' "$patch" | head -n 1)
removed=$(sed -n 's/^-\([^-]\)/\1/p' "$patch" | head -n 1)
if grep -qF -- "$removed" "$target"; then
  patch -p1 --forward --batch -i "$patch"
else
  echo "$(basename "$patch"): not needed, $target has no line \"$removed\""
fi
