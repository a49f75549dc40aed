#!/usr/bin/env bash
# read-only.sh <folder> <command...>
# Runs the command with <folder> mounted read-only over itself, in a user
# and mount namespace of its own, so that not even root can write there.
# Exits with 77 where the system allows no such namespace.
set -euo pipefail

folder=$1; shift
if ! unshare -rm true 2>/dev/null; then
  echo "read-only.sh: no user and mount namespace can be made here" >&2
  exit 77
fi
# shellcheck disable=SC2016  # expanded by the inner shell
exec unshare -rm sh -c 'mount --bind -o ro "$1" "$1" && shift && exec "$@"' sh "$folder" "$@"
