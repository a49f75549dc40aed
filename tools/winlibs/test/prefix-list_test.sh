#!/usr/bin/env bash
# prefix-list_test.sh <fixture project>
# Two prefixes that hold the same header: the prefix list names one, then
# the other, and each time the fixture must find the header in the one
# listed, whether the build configures again by itself or is configured.
set -uo pipefail

fixture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/libs/a/include" "$work/libs/b/include"
touch "$work/libs/a/include/fake.h" "$work/libs/b/include/fake.h"
passed=0 failed=0

# prefix listed | how the build takes it
steps="
a configure
b build
a build
b configure
"
while read -r prefix how; do
  [ -n "$prefix" ] || continue
  echo "$work/libs/$prefix" >"$work/prefixes.txt"
  if [ "$how" = configure ]; then
    cmake -S "$fixture" -B "$work/build" -G Ninja -DORVALIS_PREFIX_LIST="$work/prefixes.txt" >"$work/log" 2>&1
  else
    cmake --build "$work/build" >"$work/log" 2>&1
  fi
  found=$(cat "$work/build/found.txt")
  if [ "$found" = "$work/libs/$prefix/include" ]; then
    passed=$((passed + 1))
  else
    echo "FAILED $prefix by $how: found in $found"
    cat "$work/log"
    failed=$((failed + 1))
  fi
done <<<"$steps"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
