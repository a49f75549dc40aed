#!/usr/bin/env bash
# cache-dir.sh
# Prints the folder of the built Windows libraries, kept across clones:
# $XDG_CACHE_HOME/orvalis/windows-libs, or ~/.cache/orvalis/windows-libs when
# XDG_CACHE_HOME is unset, empty or relative (the XDG rules ignore a relative
# one). Without HOME (a service, env -i) the home folder is the one the
# password database gives the user.
set -euo pipefail

cache=${XDG_CACHE_HOME:-}
if [[ $cache != /* ]]; then
  home=${HOME:-}
  if [ -z "$home" ]; then
    home=$(getent passwd "$(id -u)" | cut -d: -f6) || true
  fi
  if [ -z "$home" ]; then
    echo "cache-dir.sh: neither HOME nor the password database names the home folder of user $(id -u);" \
      "set HOME or XDG_CACHE_HOME" >&2
    exit 1
  fi
  cache=$home/.cache
fi
echo "$cache/orvalis/windows-libs"
