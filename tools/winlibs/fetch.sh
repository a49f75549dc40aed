#!/usr/bin/env bash
# fetch.sh source <apt state dir> <installed package> <dest dir>
#   Unpacks into <dest dir> the source package of <installed package>: at
#   the installed version, or else the newest one of the same upstream
#   version, or else the upstream tarball of FALLBACK_SUITE's package at its
#   pinned version. Prints the version of what it unpacked (the upstream
#   version alone for a bare tarball) as the only line on standard output.
#   The private apt state's source list holds the deb-src twins of the
#   machine's deb entries (deb-src-list.sh); its indexes are downloaded anew
#   first, all of it holding the state's lock, as builds share the state.
# Nothing here writes outside the given folders: the machine's apt
# configuration is only read.
set -euo pipefail

# The Debian suite whose signed source index names the upstream tarball of a
# library whose Debian 12 source files the archive does not serve (openal-soft
# 1.19.1 at the time of writing), and the version taken of each such source
# package. Pinned, so that a new upload there changes no build unseen: once
# the suite no longer serves that version, fetching fails and says so.
FALLBACK_SUITE=trixie
declare -A FALLBACK_VERSION=([openal-soft]=1:1.24.2-1)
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

cmd_source() {  # <state> <package> <dest>
  local state=$1 package=$2 dest=$3 installed src version upstream candidate
  mkdir -p "$state"
  exec 9>"$state/lock"
  flock 9
  "$here/deb-src-list.sh" "$state/etc"
  private_apt "$state" apt-get update -qq >&2
  installed=$(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$package") || true
  if [ -z "$installed" ]; then
    echo "$package is not installed: which sources to fetch is not known" >&2
    return 1
  fi
  read -r src version <<<"$installed"
  upstream=${version#*:}
  upstream=${upstream%-*}
  local work="$dest.fetch"
  rm -rf "$dest" "$work"
  mkdir -p "$work"
  local served
  served=$(private_apt "$state" apt-cache showsrc "$src" | awk '/^Version:/ { print $2 }' | sort -urV)
  for candidate in "$version" $served; do
    [ "$candidate" = "$version" ] || [[ $candidate == *"$upstream"-* ]] || continue
    if (cd "$work" && private_apt "$state" apt-get source -qq "$src=$candidate" >/dev/null 2>&1); then
      mv "$work/$src-$upstream" "$dest"
      rm -rf "$work"
      echo "Fetched the source package $src $candidate" >&2
      echo "$candidate"
      return 0
    fi
  done
  echo "Cannot fetch the source package $src $version (nor another of version $upstream);" \
    "taking $FALLBACK_SUITE's upstream source of $src" >&2
  fetch_fallback "$state/$FALLBACK_SUITE" "$src" "$work"
  mv "$work/src" "$dest"
  rm -rf "$work"
}

# Downloads and unpacks into <work>/src the upstream tarball of
# FALLBACK_SUITE's source package at its pinned version, checked against the
# SHA-256 sum in the suite's source index, which apt accepts only with a
# valid signature of Debian's archive key; prints its upstream version.
fetch_fallback() {  # <state> <source package> <work dir>
  local state=$1 src=$2 work=$3
  local pinned=${FALLBACK_VERSION[$src]:-}
  if [ -z "$pinned" ]; then
    echo "No version of $FALLBACK_SUITE's $src is pinned in $0 (FALLBACK_VERSION)" >&2
    return 1
  fi
  mkdir -p "$state/etc/parts"
  printf '%s\n' "Types: deb-src" "URIs: $(debian_mirror)" "Suites: $FALLBACK_SUITE" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >"$state/etc/parts/debian.sources"
  : >"$state/etc/deb-src.list"
  private_apt "$state" apt-get update -qq >&2
  local uris tarball uri file size hash
  if ! uris=$(private_apt "$state" apt-get source --print-uris -qq "$src=$pinned" 2>/dev/null); then
    echo "$FALLBACK_SUITE no longer serves $src $pinned, the version pinned in $0; it serves:" \
      "$(private_apt "$state" apt-cache showsrc "$src" | awk '/^Version:/ { print $2 }' | paste -sd ' ')" >&2
    return 1
  fi
  tarball=$(grep "\.orig\.tar\." <<<"$uris" | tr -d "'") || true
  read -r uri file size hash <<<"$tarball"
  [ -n "$hash" ] || { echo "$FALLBACK_SUITE's index names no upstream tarball of $src $pinned" >&2; return 1; }
  echo "Downloading $file ($size bytes)" >&2
  /usr/lib/apt/apt-helper -o APT::Sandbox::User="$(id -un)" download-file "$uri" "$work/$file" "$hash" >&2
  mkdir -p "$work/src"
  tar -xf "$work/$file" -C "$work/src" --strip-components=1
  local upstream=${pinned#*:}
  echo "${upstream%-*}"
}

# The configured deb entry's URI of Debian's archive for this release.
debian_mirror() {
  apt-cache policy | awk -v suite="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)/main" \
    '$3 == suite && $2 ~ /^https?:/ { print $2; found = 1; exit } END { if (!found) print "http://deb.debian.org/debian" }'
}

case "${1:-}" in
  source) shift; cmd_source "$@" ;;
  *) echo "usage: $0 source <state> <package> <dest>" >&2; exit 2 ;;
esac
