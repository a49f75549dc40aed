#!/usr/bin/env bash
# fetch.sh source <apt state> <package> <dest>: the fake library's sources,
# at a version with an epoch, or at FAKE_VERSION when that is set.
set -euo pipefail
cp -r "$(dirname "$0")/library" "$4"
echo "${FAKE_VERSION-1:2.0-1}"
