#!/usr/bin/env bash
# superbuild_test.sh <fixture superbuild>
# Runs the library builder on a fake library as build.sh runs it (configure
# and build), each case in a folder of its own with its own cache; then
# checks what the case's runs built and what the cache holds.
set -uo pipefail

fixture=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

# Configures and builds a clone's superbuild against the case's cache.
superbuild() {  # <case dir> <clone> [<CMake options...>]
  local dir=$1 clone=$2; shift 2
  cmake -S "$fixture" -B "$dir/$clone" -G "Unix Makefiles" -DWINLIBS_CACHE="$dir/cache" \
    -DFAKE_BUILDS="$dir/builds" "$@" >>"$dir/$clone.log" 2>&1 &&
    cmake --build "$dir/$clone" >>"$dir/$clone.log" 2>&1
}

# The cases: each returns the status of its last run.
fresh() { superbuild "$1" clone; }
cached() { superbuild "$1" clone && superbuild "$1" clone; }
# The cache removed, the clone's build kept.
cache_removed() { superbuild "$1" clone && rm -rf "$1/cache" && superbuild "$1" clone; }
cache_removed_build_only() { superbuild "$1" clone && rm -rf "$1/cache" && cmake --build "$1/clone" >>"$1/clone.log" 2>&1; }
# Two clones at once, sharing the cache.
two_clones() {
  superbuild "$1" clone -DFAKE_OPTIONS=-DFAKE_SECONDS=2 & local first=$!
  superbuild "$1" other -DFAKE_OPTIONS=-DFAKE_SECONDS=2 || return
  wait "$first"
}
broken() { superbuild "$1" clone -DFAKE_OPTIONS=-DFAKE_FAIL=ON; }

# case | status of its last run | configures of the library | published prefixes
cases="
fresh                    0 1 1
cached                   0 1 1
cache_removed            0 2 1
cache_removed_build_only 0 2 1
two_clones               0 1 1
broken                   1 1 0
"

fail() {  # <case> <what>
  echo "FAILED $1: $2"
  for log in "$work/$1"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
  failed=$((failed + 1))
}

# What the cache must hold after a run that built or found the library.
check_published() {  # <case> <case dir>
  local name=$1 dir=$2 prefix clone
  prefix=$(echo "$dir"/cache/fake-*-2.0-1)
  [[ $(basename "$prefix") =~ ^fake-[0-9a-f]{16}-2\.0-1$ ]] || { echo "no prefix named by key and version: $prefix"; return 1; }
  grep -qxF "prefix=$prefix" "$prefix/lib/pkgconfig/fake.pc" || { echo "fake.pc: $(cat "$prefix/lib/pkgconfig/fake.pc")"; return 1; }
  for clone in "$dir"/*/prefixes.txt; do
    [ "$(cat "$clone")" = "$prefix" ] || { echo "$clone: $(cat "$clone")"; return 1; }
  done
}

while read -r name status configures prefixes; do
  [ -n "$name" ] || continue
  dir=$work/$name
  mkdir -p "$dir"
  got=0
  "$name" "$dir" || got=$?
  got_configures=$(wc -l <"$dir/builds" 2>/dev/null || echo 0)
  got_prefixes=$(find "$dir/cache" -maxdepth 1 -name "fake-*" -type d ! -name "*.partial" 2>/dev/null | wc -l)
  staging=$(find "$dir/cache" -name "*.partial" 2>/dev/null; grep -rl "\.partial" "$dir/cache" 2>/dev/null)
  if [ $((got != 0)) -ne "$status" ]; then
    fail "$name" "status $got"
  elif [ "$got_configures" -ne "$configures" ]; then
    fail "$name" "$got_configures configures of the library, not $configures"
  elif [ "$got_prefixes" -ne "$prefixes" ]; then
    fail "$name" "$got_prefixes published prefixes, not $prefixes"
  elif [ -n "$staging" ]; then
    fail "$name" "the cache names the staging folder: $staging"
  elif [ "$prefixes" -gt 0 ] && ! why=$(check_published "$name" "$dir"); then
    fail "$name" "$why"
  else
    passed=$((passed + 1))
  fi
done <<<"$cases"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
