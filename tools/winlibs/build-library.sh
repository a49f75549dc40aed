#!/usr/bin/env bash
# build-library.sh --name <name> --cache <dir> --key <key> --work <dir>
#                  --cmake <cmake> --make <make>
#                  (--fetch <fetch.sh> <apt state> <package> | --source <dir> <version>)
#                  [--patch <file>] [--after-install <script> <installed library>]
#                  -- <CMake options...>
# Builds one library into <cache>/<name>-<key>-<version>, <version> being
# that of the sources built (without its epoch, as in Debian's file names),
# unless a folder of that name and key is there already. The whole of it
# holds <cache>/<name>-<key>.lock: builds that share the cache build each
# library once, and none removes what another is using. The library is
# installed into <prefix>.partial with DESTDIR, so that its files name the
# prefix itself, and moved into place once complete: a broken build leaves
# no prefix. Whether to build is decided here, at build time, so that a
# removed prefix is always built again.
# A cache that cannot be written hands out the libraries it holds without
# the lock, which needs write access, and builds none.
# Writes the prefix to <work>.prefix and what was done to <work>.status; each
# step's output goes to <work>/<step>.log.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
name="" cache="" key="" work="" cmake="" make="" patch="" after_install=""
fetch=() source_dir="" source_version="" installed_library=""
while [ $# -gt 0 ]; do
  case $1 in
    --name) name=$2; shift 2 ;;
    --cache) cache=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --cmake) cmake=$2; shift 2 ;;
    --make) make=$2; shift 2 ;;
    --fetch) fetch=("$2" source "$3" "$4"); shift 4 ;;
    --source) source_dir=$2 source_version=$3; shift 3 ;;
    --patch) patch=$2; shift 2 ;;
    --after-install) after_install=$2 installed_library=$3; shift 3 ;;
    --) shift; break ;;
    *) echo "build-library.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
options=("$@")

# The published prefix of this name and key, if any.
published() {
  local prefix
  for prefix in "$cache/$name-$key-"*; do
    if [ -d "$prefix" ] && [[ $prefix != *.partial ]]; then echo "$prefix"; return; fi
  done
}

finish() {  # <prefix> <what was done>
  echo "$1" >"$work.prefix"
  echo "$name: $2" | tee "$work.status"
}

# Ends the build here if the cache holds the library.
take_published() {  # <how it was taken>
  local prefix
  prefix=$(published)
  if [ -n "$prefix" ]; then
    finish "$prefix" "cached in $prefix$1"
    exit 0
  fi
}

# Runs a step with its output in its log; on failure shows the log's end.
step() {  # <step> <command...>
  local step=$1; shift
  if ! "$@" >"$work/$step.log" 2>&1; then
    echo "$name: the $step step failed; the end of $work/$step.log:" >&2
    tail -n 40 "$work/$step.log" >&2
    exit 1
  fi
}
fetch_sources() { "${fetch[@]}" "$work/src" >"$work/version"; }
apply_patch() { (cd "$1" && "$here/apply-patch.sh" "$patch"); }

rm -f "$work.prefix" "$work.status"
mkdir -p "$cache"
if [ ! -w "$cache" ]; then
  take_published ", taken without its lock: the cache cannot be written"
  echo "$name: $cache cannot be written, and it holds no $name-$key-*: the library cannot be built there" >&2
  exit 1
fi
exec 9>"$cache/$name-$key.lock"
if ! flock -n 9; then
  echo "$name: waiting for another build of it into $cache"
  flock 9
fi
take_published ""

started=$SECONDS
rm -rf "$work"
mkdir -p "$work"
if [ ${#fetch[@]} -gt 0 ]; then
  step fetch fetch_sources
  source_dir=$work/src
  source_version=$(cat "$work/version")
  if [ -z "$source_version" ]; then
    echo "$name: ${fetch[0]} printed no version of the sources it fetched (see $work/fetch.log)" >&2
    exit 1
  fi
fi
prefix=$cache/$name-$key-${source_version#*:}
staging=$prefix.partial
rm -rf "$staging"
if [ -n "$patch" ]; then step patch apply_patch "$source_dir"; fi
step configure "$cmake" -S "$source_dir" -B "$work/build" -G "Unix Makefiles" "${options[@]}" \
  -DCMAKE_INSTALL_PREFIX="$prefix"
step build "$make" -C "$work/build"
step install env DESTDIR="$staging" "$cmake" --install "$work/build"
if [ -n "$after_install" ]; then
  # Given the binutils that the library's own build took from the toolchain.
  step after-install "$cmake" -DBUILD="$work/build" -DSCRIPT="$after_install" \
    -DLIBRARY="$staging$prefix/$installed_library" -P "$here/after-install.cmake"
fi
if [ ! -d "$staging$prefix" ]; then
  echo "$name: its install step put nothing into $prefix (installed with DESTDIR=$staging;" \
    "see $work/install.log)" >&2
  exit 1
fi
mv "$staging$prefix" "$prefix"
rm -rf "$staging"
finish "$prefix" "built into $prefix in $((SECONDS - started)) s"
