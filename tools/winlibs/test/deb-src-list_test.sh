#!/usr/bin/env bash
# deb-src-list_test.sh <deb-src-list.sh> <fixtures dir>
# Each fixture is an apt configuration folder (etc/) with what the source
# list step must make of it: expected/ holds the files it writes, or
# expected/error the message it fails with (ETC standing for the folder).
set -uo pipefail

script=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

fail() {  # <fixture> <what>
  echo "FAILED $1: $2"
  failed=$((failed + 1))
}

for fixture in "$fixtures"/*/; do
  fixture=${fixture%/}
  name=$(basename "$fixture")
  out="$work/$name"
  status=0
  ORVALIS_APT_ETC="$fixture/etc" "$script" "$out" >"$work/$name.stdout" 2>"$work/$name.stderr" || status=$?
  if [ -f "$fixture/expected/error" ]; then
    expected=$(<"$fixture/expected/error")
    # Quoted, the folder stays literal: a path may hold "&" or "|".
    expected=${expected//ETC/"$fixture/etc"}
    if [ "$status" -ne 1 ]; then
      fail "$name" "exit status $status, not 1"
    elif [ "$(cat "$work/$name.stderr")" != "$expected" ]; then
      fail "$name" "message \"$(cat "$work/$name.stderr")\", not \"$expected\""
    else
      passed=$((passed + 1))
    fi
  elif [ "$status" -ne 0 ]; then
    fail "$name" "exit status $status: $(cat "$work/$name.stderr")"
  elif ! diff -ru "$fixture/expected" "$out"; then
    fail "$name" "the lists differ (above)"
  else
    passed=$((passed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
