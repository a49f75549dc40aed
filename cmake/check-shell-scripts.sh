#!/usr/bin/env bash
# check-shell-scripts.sh <shellcheck> <source dir>
# Runs shellcheck over every shell script of the tree: the files named *.sh
# and those whose first line runs sh, bash or dash. They are found here,
# when the test runs, so that a new script is checked without being listed
# anywhere: in a git checkout among the files git tracks; in an exported
# tree (an archive, a release tarball) among all its files but those of
# build trees (build.sh's build/, any folder holding a CMakeCache.txt).
set -euo pipefail

shellcheck=$1
cd "$2"
shebang='^#![[:space:]]*(/usr)?/bin/(env[[:space:]]+)?(ba|da)?sh([[:space:]]|$)'

# The tree's files, NUL-terminated, relative to it.
tree_files() {
  if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z
  else
    find . \( -name .git -o -path ./build -o -type d -exec test -e {}/CMakeCache.txt \; \) -prune \
      -o -type f -printf '%P\0'
  fi
}

scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue  # deleted but not yet committed
  if [[ $file == *.sh ]] || head -n 1 -- "$file" | grep -qE "$shebang"; then
    scripts+=("$file")
  fi
done < <(tree_files)
# Every tree has these two, one found by its name, one by its first line.
for known in build.sh .ci/run; do
  if [[ " ${scripts[*]} " != *" $known "* ]]; then
    echo "$known is not among the shell scripts found in $PWD: the search for them is broken" >&2
    exit 1
  fi
done
printf 'shellcheck %s\n' "${scripts[@]}"
"$shellcheck" -- "${scripts[@]}"
