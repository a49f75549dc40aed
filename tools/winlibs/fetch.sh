#!/usr/bin/env bash
# fetch.sh index <apt state dir>
#   Makes a private apt state whose sources are the deb-src twins of the
#   machine's deb entries (deb-src-list.sh) and downloads its indexes.
# fetch.sh source <apt state dir> <installed package> <dest dir>
#   Unpacks into <dest dir> the source package of <installed package>: at
#   the installed version, or else the newest one of the same upstream
#   version, or else the upstream tarball of FALLBACK_SUITE's package.
# Nothing here writes outside the given folders: the machine's apt
# configuration is only read.
set -euo pipefail

# The Debian suite whose signed source index names the upstream tarball of a
# library whose Debian 12 source files the archive does not serve (openal-soft
# 1.19.1 at the time of writing).
FALLBACK_SUITE=trixie
here=$(cd "$(dirname "$0")" && pwd)

# apt-get or apt-cache on the private state in <dir>: its source list,
# indexes and cache live there; downloads run as the calling user.
private_apt() {  # <dir> apt-get|apt-cache <arguments...>
  local dir=$1 program=$2; shift 2
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
  "$program" -o Dir::Etc::sourcelist="$dir/etc/deb-src.list" -o Dir::Etc::sourceparts="$dir/etc/parts" \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# Runs a command holding the lock of the state in <dir>: the libraries are
# fetched side by side.
locked() {  # <dir> <command...>
  local dir=$1; shift
  mkdir -p "$dir"
  (flock 9 && "$@") 9>"$dir/lock"
}

cmd_index() {  # <state>
  local state=$1
  "$here/deb-src-list.sh" "$state/etc"
  private_apt "$state" apt-get update -qq
}

cmd_source() {  # <state> <package> <dest>
  local state=$1 package=$2 dest=$3 src version upstream candidate
  read -r src version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$package")
  upstream=${version#*:}
  upstream=${upstream%-*}
  local work="$dest.fetch"
  rm -rf "$dest" "$work" && mkdir -p "$work"
  local served
  served=$(private_apt "$state" apt-cache showsrc "$src" | awk '/^Version:/ { print $2 }' | sort -urV)
  for candidate in "$version" $served; do
    [ "$candidate" = "$version" ] || [[ $candidate == *"$upstream"-* ]] || continue
    if (cd "$work" && locked "$state" private_apt "$state" apt-get source -qq "$src=$candidate" >/dev/null 2>&1); then
      mv "$work/$src-$upstream" "$dest"
      rm -rf "$work"
      echo "Fetched the source package $src $candidate"
      return 0
    fi
  done
  echo "Cannot fetch the source package $src $version (nor another of version $upstream);" \
    "taking $FALLBACK_SUITE's upstream source of $src"
  fetch_fallback "$state/$FALLBACK_SUITE" "$src" "$work"
  mv "$work/src" "$dest"
  rm -rf "$work"
}

# Downloads and unpacks into <work>/src the upstream tarball of
# FALLBACK_SUITE's source package, checked against the SHA-256 sum in the
# suite's source index, which apt accepts only with a valid signature of
# Debian's archive key.
fetch_fallback() {  # <state> <source package> <work dir>
  local state=$1 src=$2 work=$3
  mkdir -p "$state/etc/parts"
  printf '%s\n' "Types: deb-src" "URIs: $(debian_mirror)" "Suites: $FALLBACK_SUITE" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >"$state/etc/parts/debian.sources"
  : >"$state/etc/deb-src.list"
  locked "$state" private_apt "$state" apt-get update -qq
  local uri file size hash
  read -r uri file size hash < <(private_apt "$state" apt-get source --print-uris -qq "$src" | grep "\.orig\.tar\." | tr -d "'")
  [ -n "$hash" ] || { echo "$FALLBACK_SUITE's index names no upstream tarball of $src" >&2; return 1; }
  echo "Downloading $file ($size bytes)"
  /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" download-file "$uri" "$work/$file" "$hash"
  mkdir -p "$work/src"
  tar -xf "$work/$file" -C "$work/src" --strip-components=1
}

# The configured deb entry's URI of Debian's archive for this release.
debian_mirror() {
  apt-cache policy | awk -v suite="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)/main" \
    '$3 == suite && $2 ~ /^https?:/ { print $2; found = 1; exit } END { if (!found) print "http://deb.debian.org/debian" }'
}

case "${1:-}" in
  index) shift; cmd_index "$@" ;;
  source) shift; cmd_source "$@" ;;
  *) echo "usage: $0 index <state> | source <state> <package> <dest>" >&2; exit 2 ;;
esac
