#!/usr/bin/env bash
# cache-dir_test.sh <cache-dir.sh>
# Runs the cache's lookup in an environment of nothing but the case's
# variables, the password database being a fake getent's: FAKE_HOME is the
# home it gives the user, none when unset or empty.
set -uo pipefail

script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/getent" <<'FAKE'
#!/usr/bin/env bash
[ "$1 $2" = "passwd $(id -u)" ] && [ -n "${FAKE_HOME:-}" ] || exit 2
echo "user:x:$2:$2::$FAKE_HOME:/bin/sh"
FAKE
chmod +x "$work/bin/getent"
passed=0 failed=0

# the environment | the folder printed, or error
cases="
HOME=/h FAKE_HOME=/p                       | /h/.cache/orvalis/windows-libs
HOME=/h XDG_CACHE_HOME=/x                  | /x/orvalis/windows-libs
HOME=/h XDG_CACHE_HOME=x                   | /h/.cache/orvalis/windows-libs
HOME=/h XDG_CACHE_HOME=./x                 | /h/.cache/orvalis/windows-libs
FAKE_HOME=/p                               | /p/.cache/orvalis/windows-libs
HOME= XDG_CACHE_HOME= FAKE_HOME=/p         | /p/.cache/orvalis/windows-libs
HOME= XDG_CACHE_HOME=/x                    | /x/orvalis/windows-libs
FAKE_HOME=                                 | error
"
matches() {  # <expected>
  if [ "$1" = error ]; then
    [ "$status" -ne 0 ] && grep -q "set HOME or XDG_CACHE_HOME" "$work/stderr"
  else
    [ "$status" -eq 0 ] && [ "$got" = "$1" ]
  fi
}

while IFS='|' read -r vars expected; do
  [ -n "$vars" ] || continue
  status=0
  # shellcheck disable=SC2086  # one word a variable
  got=$(env -i PATH="$work/bin:$PATH" $vars "$script" 2>"$work/stderr") || status=$?
  if matches "${expected# }"; then
    passed=$((passed + 1))
  else
    echo "FAILED $(xargs <<<"$vars"): status $status, printed \"$got\" $(cat "$work/stderr")"
    failed=$((failed + 1))
  fi
done <<<"$cases"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
