#!/usr/bin/env bash
# fetch.sh source <apt state> <package> <dest>: the fake library's sources,
# at a version with an epoch.
set -euo pipefail
cp -r "$(dirname "$0")/library" "$4"
echo "1:2.0-1"
