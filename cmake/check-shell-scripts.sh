#!/usr/bin/env bash
# check-shell-scripts.sh <shellcheck> <source dir>
# Runs shellcheck over every shell script that git tracks in the tree: the
# files named *.sh and those whose first line runs sh, bash or dash. They
# are found here, when the test runs, so that a new script is checked
# without being listed anywhere.
set -euo pipefail

shellcheck=$1
cd "$2"
shebang='^#![[:space:]]*(/usr)?/bin/(env[[:space:]]+)?(ba|da)?sh([[:space:]]|$)'
scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue  # deleted but not yet committed
  if [[ $file == *.sh ]] || head -n 1 -- "$file" | grep -qE "$shebang"; then
    scripts+=("$file")
  fi
done < <(git ls-files -z)
if [ ${#scripts[@]} -eq 0 ]; then
  echo "No shell script found in $PWD" >&2
  exit 1
fi
printf 'shellcheck %s\n' "${scripts[@]}"
"$shellcheck" -- "${scripts[@]}"
