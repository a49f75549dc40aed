#!/usr/bin/env bash
# check-shell-scripts_test.sh <check-shell-scripts.sh>
# Runs the check on small trees, exported or checked out, the linter being
# a fake that records the scripts it is given.
set -uo pipefail

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shellcheck" <<'FAKE'
#!/bin/sh
shift
printf '%s\n' "$@" >"$(dirname "$0")/checked"
FAKE
chmod +x "$work/shellcheck"
passed=0 failed=0 skipped=0

# A tree with scripts found by name and by first line, files that are none,
# and scripts in build trees.
tree() {  # <dir>
  local dir=$1
  mkdir -p "$dir/.ci" "$dir/tools" "$dir/build/test" "$dir/out"
  echo '#!/usr/bin/env bash' | tee "$dir/build.sh" "$dir/.ci/run" "$dir/build/test/made.sh" "$dir/out/made" >/dev/null
  echo 'echo named' >"$dir/tools/named.sh"
  echo '#!/bin/sh' >"$dir/tools/plain"
  echo '#!/usr/bin/env python3' >"$dir/tools/other"
  : >"$dir/out/CMakeCache.txt"
}
# The cases: each makes the tree in the given folder.
exported() { tree "$1"; }
# Tools/plain untracked, tools/gone.sh deleted but not yet committed.
checkout() {
  tree "$1" && echo '#!/bin/sh' >"$1/tools/gone.sh" && git -C "$1" init -q &&
    git -C "$1" add build.sh .ci/run tools/named.sh tools/other tools/gone.sh && rm "$1/tools/gone.sh"
}
without_build_sh() { tree "$1" && rm "$1/build.sh"; }
without_ci_run() { tree "$1" && rm "$1/.ci/run"; }

# case | status | the scripts checked, or what it says when it fails
cases="
exported         0 .ci/run build.sh tools/named.sh tools/plain
checkout         0 .ci/run build.sh tools/named.sh
without_build_sh 1 build.sh is not among the shell scripts found
without_ci_run   1 .ci/run is not among the shell scripts found
"
while read -r name status expected; do
  [ -n "$name" ] || continue
  if [ "$name" = checkout ] && ! command -v git >/dev/null; then
    echo "SKIPPED $name: git is not installed"
    skipped=$((skipped + 1))
    continue
  fi
  dir=$work/$name
  rm -f "$work/checked"
  "$name" "$dir"
  got=0
  "$check" "$work/shellcheck" "$dir" >"$dir.out" 2>&1 || got=$?
  if [ "$got" -ne "$status" ]; then
    echo "FAILED $name: status $got: $(cat "$dir.out")"
    failed=$((failed + 1))
  elif [ "$status" -eq 0 ] && [ "$(sort "$work/checked" | paste -sd ' ')" != "$expected" ]; then
    echo "FAILED $name: checked $(sort "$work/checked" | paste -sd ' '), not $expected"
    failed=$((failed + 1))
  elif [ "$status" -ne 0 ] && ! grep -qF -- "$expected" "$dir.out"; then
    echo "FAILED $name: said \"$(cat "$dir.out")\", not \"$expected\""
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done <<<"$cases"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
