#!/usr/bin/env bash
# keep-c-api.sh <nm> <objcopy> <static library>
# Leaves OpenAL Soft's C API (al*, alc*) the only names its Windows library
# shares with the program. Its C++ code lives in a namespace "al", as does
# the engine's OpenAL layer: linked side by side, same-named functions clash
# and same-named inline functions would be folded into one copy. Every other
# name the library defines gets a suffix of its own, in every object of the
# library alike, so that they still meet each other. Making them local would
# not do: the linker folds inline functions by the name of their section's
# symbol, local or not, and the objects refer to each other's names.
# <nm> and <objcopy> are the toolchain's, as the library's build found them.
# A name that has the suffix keeps it: a second run renames nothing.
set -euo pipefail

nm=$1 objcopy=$2 library=$3
renames=$(mktemp)
trap 'rm -f "$renames"' EXIT

"$nm" --defined-only --extern-only --format=posix "$library" |
  awk 'NF >= 2 && $1 !~ /^alc?[A-Z]/ && $1 !~ /:$/ && $1 !~ /\.alsoft$/ { print $1, $1 ".alsoft" }' |
  sort -u >"$renames"
"$objcopy" --redefine-syms="$renames" "$library"
echo "$(basename "$library"): $(wc -l <"$renames") names given the suffix .alsoft, the C API kept"
