#!/usr/bin/env bash
# fetch_test.sh <fetch.sh> <apt configuration folder> <read-only.sh>
# Runs the fetch of libopenal-dev's sources against fake apt-get, apt-cache
# and dpkg-query, each case setting what they answer; checks its status,
# what it prints, and that only a fetch that succeeds leaves sources.
set -uo pipefail

fetch=$1
export ORVALIS_APT_ETC=$2
read_only=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# FAKE_INSTALLED: the installed package's source and version (none when empty);
# FAKE_SERVED: the versions of the source package that the index lists;
# FAKE_FETCHABLE: the one of them that apt-get source unpacks;
# FAKE_URIS: what apt-get source --print-uris prints (it fails when unset).
cat >"$work/bin/fake" <<'FAKE'
#!/usr/bin/env bash
set -euo pipefail
words=() print_uris=""
while [ $# -gt 0 ]; do
  case $1 in
    -o) shift 2 ;;
    -qq) shift ;;
    --print-uris) print_uris=yes; shift ;;
    *) words+=("$1"); shift ;;
  esac
done
case "$(basename "$0") ${words[0]}" in
  "dpkg-query -W")
    [ -n "$FAKE_INSTALLED" ] || { echo "dpkg-query: no packages found matching ${words[-1]}" >&2; exit 1; }
    echo "$FAKE_INSTALLED" ;;
  "apt-get update" | "apt-cache policy") ;;
  "apt-cache showsrc") for v in $FAKE_SERVED; do echo "Version: $v"; done ;;
  "apt-get source")
    src=${words[1]%%=*} version=${words[1]#*=}
    if [ -n "$print_uris" ]; then
      [ -n "${FAKE_URIS+set}" ] || exit 100
      echo "$FAKE_URIS"
    else
      [ "$version" = "$FAKE_FETCHABLE" ] || exit 100
      upstream=${version#*:}
      mkdir "$src-${upstream%-*}" && touch "$src-${upstream%-*}/CMakeLists.txt"
    fi ;;
  *) echo "fake: unexpected $0 $*" >&2; exit 1 ;;
esac
FAKE
chmod +x "$work/bin/fake"
for tool in apt-get apt-cache dpkg-query; do ln -s fake "$work/bin/$tool"; done
passed=0 failed=0 skipped=0

# Runs the fetch into the case's folder <dir>/dest.
run_fetch() {  # <dir> [<command that runs it>...]
  local dir=$1; shift
  PATH="$work/bin:$PATH" "$@" "$fetch" source "$dir/state" libopenal-dev "$dir/dest" >"$dir.out" 2>"$dir.err"
}
# The cases: each returns the fetch's status. Installed is openal-soft
# 1:1.19.1-2 unless a case says otherwise.
export FAKE_INSTALLED="openal-soft 1:1.19.1-2" FAKE_SERVED="" FAKE_FETCHABLE=""
served() { FAKE_FETCHABLE=1:1.19.1-2 run_fetch "$1"; }
# Of the same upstream version only: 1.20.0 is not taken.
other_revision() { FAKE_SERVED="1:1.20.0-1 1:1.19.1-3" FAKE_FETCHABLE=1:1.19.1-3 run_fetch "$1"; }
not_installed() { FAKE_INSTALLED="" run_fetch "$1"; }
not_pinned() { FAKE_INSTALLED="other 1.0-1" run_fetch "$1"; }
pin_not_served() { FAKE_SERVED="1:1.25.0-1" run_fetch "$1"; }
no_tarball() {
  FAKE_URIS="'http://mirror/o/openal-soft_1.24.2-1.dsc' openal-soft_1.24.2-1.dsc 2000 SHA256:00" run_fetch "$1"
}
# What an earlier fetch left cannot be removed.
left_unremovable() {
  mkdir -p "$1/dest.fetch/kept" && touch "$1/dest.fetch/kept/file" &&
    FAKE_FETCHABLE=1:1.19.1-2 run_fetch "$1" "$read_only" "$1/dest.fetch/kept"
}

# case | status | what it prints: the version, or for a failure its message
cases="
served           0 1:1.19.1-2
other_revision   0 1:1.19.1-3
not_installed    1 libopenal-dev is not installed
not_pinned       1 No version of trixie's other is pinned
pin_not_served   1 trixie no longer serves openal-soft 1:1.24.2-1, the version pinned in
no_tarball       1 trixie's index names no upstream tarball of openal-soft 1:1.24.2-1
left_unremovable 1 rm: cannot remove
"
fail() {  # <case> <what>
  echo "FAILED $1: $2"
  failed=$((failed + 1))
}

while read -r name status expected; do
  [ -n "$name" ] || continue
  dir=$work/$name
  mkdir -p "$dir"
  got=0
  "$name" "$dir" || got=$?
  if [ "$got" -eq 77 ]; then
    echo "SKIPPED $name: $(cat "$dir.err")"
    skipped=$((skipped + 1))
  elif [ "$got" -ne "$status" ]; then
    fail "$name" "status $got: $(cat "$dir.err")"
  elif [ "$status" -eq 0 ] && [ "$(cat "$dir.out")" != "$expected" ]; then
    fail "$name" "printed \"$(cat "$dir.out")\", not \"$expected\""
  elif [ "$status" -ne 0 ] && ! grep -qF -- "$expected" "$dir.err"; then
    fail "$name" "said \"$(cat "$dir.err")\", not \"$expected\""
  elif [ "$status" -eq 0 ] && [ ! -f "$dir/dest/CMakeLists.txt" ]; then
    fail "$name" "no sources in $dir/dest"
  elif [ "$status" -ne 0 ] && [ -e "$dir/dest" ]; then
    fail "$name" "failed, but left $dir/dest"
  else
    passed=$((passed + 1))
  fi
done <<<"$cases"
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
