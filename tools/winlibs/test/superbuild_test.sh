#!/usr/bin/env bash
# superbuild_test.sh <fixture superbuild> <read-only.sh>
# Runs the library builder on a fake library as build.sh runs it (configure
# and build), each case in a folder of its own with its own cache; then
# checks what the case's runs built, what the cache holds and what they said.
set -uo pipefail

fixture=$1
read_only=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0

# Configures a clone's superbuild against the case's cache, with the
# generator GENERATOR (Unix Makefiles when unset).
configure() {  # <case dir> <clone> [<CMake options...>]
  local dir=$1 clone=$2; shift 2
  cmake -S "$fixture" -B "$dir/$clone" -G "${GENERATOR:-Unix Makefiles}" -DWINLIBS_CACHE="$dir/cache" \
    -DFAKE_BUILDS="$dir/builds" "$@" >>"$dir/$clone.log" 2>&1
}
# Builds a clone's superbuild; given a folder, with that folder read-only.
build() {  # <case dir> <clone> [<read-only folder>]
  local dir=$1 clone=$2 wrap=()
  [ $# -lt 3 ] || wrap=("$read_only" "$3")
  "${wrap[@]}" cmake --build "$dir/$clone" >>"$dir/$clone.log" 2>&1
}
superbuild() {  # <case dir> <clone> [<CMake options...>]
  configure "$@" && build "$1" "$2"
}

# The cases: each returns the status of its last run.
fresh() { superbuild "$1" clone; }
cached() { superbuild "$1" clone && superbuild "$1" clone; }
# The cache removed, the clone's build kept.
cache_removed() { superbuild "$1" clone && rm -rf "$1/cache" && superbuild "$1" clone; }
cache_removed_build_only() { superbuild "$1" clone && rm -rf "$1/cache" && build "$1" clone; }
# Two clones at once, sharing the cache.
two_clones() {
  superbuild "$1" clone -DFAKE_OPTIONS=-DFAKE_SECONDS=2 & local first=$!
  superbuild "$1" other -DFAKE_OPTIONS=-DFAKE_SECONDS=2 || return
  wait "$first"
}
broken() { superbuild "$1" clone -DFAKE_OPTIONS=-DFAKE_FAIL=ON; }
# Other options make another prefix.
options_changed() { superbuild "$1" clone && superbuild "$1" clone -DFAKE_OPTIONS=-DFAKE_SECONDS=0; }
# The staging folder of a build that stopped before publishing is no library.
staging_left() {
  superbuild "$1" clone && for prefix in "$1"/cache/fake-*-2.0-1; do mv "$prefix" "$prefix.partial"; done &&
    superbuild "$1" clone
}
# A cache that cannot be written, holding the library or not.
read_only_cached() { superbuild "$1" clone && build "$1" clone "$1/cache"; }
read_only_empty() { mkdir -p "$1/cache" && configure "$1" clone && build "$1" clone "$1/cache"; }
# What the last build left in the work folder cannot be removed.
work_unremovable() {
  superbuild "$1" clone && rm -rf "$1/cache" && mkdir -p "$1/clone/fake/kept" && touch "$1/clone/fake/kept/file" &&
    build "$1" clone "$1/clone/fake/kept"
}
no_version() { FAKE_VERSION="" superbuild "$1" clone; }
installs_nothing() { superbuild "$1" clone -DFAKE_OPTIONS=-DFAKE_NO_INSTALL=ON; }
ninja_generator() { GENERATOR=Ninja superbuild "$1" clone; }

# case | status of its last run | configures of the library | published
# prefixes | what the runs said, if it matters
cases="
fresh                    0 1 1
cached                   0 1 1
cache_removed            0 2 1
cache_removed_build_only 0 2 1
two_clones               0 1 1
broken                   1 1 0
options_changed          0 2 2
staging_left             0 2 1
read_only_cached         0 1 1 taken without its lock: the cache cannot be written
read_only_empty          1 0 0 cannot be written, and it holds no fake-
work_unremovable         1 1 0 rm: cannot remove
no_version               1 0 0 printed no version of the sources it fetched
installs_nothing         1 1 0 its install step put nothing into
ninja_generator          1 0 0 built with -G \"Unix Makefiles\", not Ninja
"

fail() {  # <case> <what>
  echo "FAILED $1: $2"
  for log in "$work/$1"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
  failed=$((failed + 1))
}

# What the cache must hold after a run that built or found the library:
# prefixes named by key and version, whose files name them; the clones'
# lists name the one built last.
check_published() {  # <case dir>
  local dir=$1 prefix clone last
  for prefix in "$dir"/cache/fake-*; do
    [ -d "$prefix" ] || continue
    [[ $(basename "$prefix") =~ ^fake-[0-9a-f]{16}-2\.0-1$ ]] || { echo "no prefix named by key and version: $prefix"; return 1; }
    grep -qxF "prefix=$prefix" "$prefix/lib/pkgconfig/fake.pc" || { echo "fake.pc: $(cat "$prefix/lib/pkgconfig/fake.pc")"; return 1; }
  done
  last=$(tail -n 1 "$dir/builds")
  for clone in "$dir"/*/prefixes.txt; do
    [ "$(cat "$clone")" = "$last" ] || { echo "$clone: $(cat "$clone"), not $last"; return 1; }
  done
}

while read -r name status configures prefixes message; do
  [ -n "$name" ] || continue
  dir=$work/$name
  mkdir -p "$dir"
  got=0
  "$name" "$dir" || got=$?
  got_configures=$(wc -l 2>/dev/null <"$dir/builds" || echo 0)
  got_prefixes=$(find "$dir/cache" -maxdepth 1 -name "fake-*" -type d ! -name "*.partial" 2>/dev/null | wc -l)
  staging=$(find "$dir/cache" -name "*.partial" 2>/dev/null; grep -rl "\.partial" "$dir/cache" 2>/dev/null)
  if [ "$got" -eq 77 ]; then
    echo "SKIPPED $name: $(grep -h "read-only.sh" "$dir"/*.log)"
    skipped=$((skipped + 1))
  elif [ $((got != 0)) -ne "$status" ]; then
    fail "$name" "status $got"
  elif [ "$got_configures" -ne "$configures" ]; then
    fail "$name" "$got_configures configures of the library, not $configures"
  elif [ "$got_prefixes" -ne "$prefixes" ]; then
    fail "$name" "$got_prefixes published prefixes, not $prefixes"
  elif [ -n "$staging" ]; then
    fail "$name" "the cache names the staging folder: $staging"
  elif [ "$prefixes" -gt 0 ] && ! why=$(check_published "$dir"); then
    fail "$name" "$why"
  elif [ -n "$message" ] && ! grep -qF -- "$message" "$dir"/*.log; then
    fail "$name" "no \"$message\" in its logs"
  else
    passed=$((passed + 1))
  fi
done <<<"$cases"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
