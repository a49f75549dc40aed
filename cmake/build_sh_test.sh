#!/usr/bin/env bash
# build_sh_test.sh <build.sh>
# What build.sh says and how it ends: its usage, and `run` with a demo that
# ends with a given status, in a copy of build.sh whose apt, cmake and demo
# are fakes.
set -uo pipefail

build_sh=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/build/release/main" "$work/bin"
cp "$build_sh" "$work/tree/build.sh"
printf '#!/bin/sh\necho "install ok installed"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\n' >"$work/bin/cmake"
chmod +x "$work/bin/dpkg-query" "$work/bin/cmake"
passed=0 failed=0

# The demo: says $DEMO_LINE on standard error, when set, and ends with $DEMO_STATUS.
cat >"$work/tree/build/release/main/orvalis" <<'FAKE'
#!/bin/sh
[ -z "$DEMO_LINE" ] || echo "$DEMO_LINE" >&2
exit "$DEMO_STATUS"
FAKE
chmod +x "$work/tree/build/release/main/orvalis"

usage="usage: ./build.sh run|test|bench|windows|test-windows
  run           install what is missing, build in Release, run the demo
  test          install what is missing, build and run every test
  bench         build and run the benchmarks
  windows       cross-compile build/windows/main/orvalis.exe for 64-bit Windows
  test-windows  only the Windows tests, under Wine (the last stages of test)"

check() {  # <name> <expected status> <expected standard error> <build.sh argument...>
  local name=$1 status=$2 expected=$3 got=0
  shift 3
  (cd "$work/tree" && PATH="$work/bin:$PATH" DISPLAY=:0 ./build.sh "$@") >"$work/out" 2>"$work/err" || got=$?
  if [ "$got" -ne "$status" ] || [ "$(cat "$work/err")" != "$expected" ]; then
    echo "FAILED $name: status $got (not $status), said:"
    cat "$work/err"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

check "no command" 2 "$usage"
check "--help" 2 "$usage" --help
check "an unknown command" 2 "$usage" build
export DEMO_LINE="" DEMO_STATUS=0
check "run, the demo ends well" 0 "" run
export DEMO_LINE="a display is required: no display" DEMO_STATUS=1
check "run, the demo fails" 1 "$DEMO_LINE" run
export DEMO_LINE="" DEMO_STATUS=3
check "run, the demo fails silently" 3 "" run
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
