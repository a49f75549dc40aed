#!/usr/bin/env bash
# deb-src-list.sh <out dir>
# Writes the source list of a private apt state: one deb-src entry for each
# enabled deb entry of the machine's apt configuration, in its own format
# (<out dir>/deb-src.list for one-line entries, <out dir>/parts/deb-src.sources
# for deb822 stanzas), their options and Signed-By kept. The machine's
# configuration is only read. ORVALIS_APT_ETC names another folder to read
# in place of /etc/apt (the tests' fixtures).
set -euo pipefail

etc=${ORVALIS_APT_ETC:-/etc/apt}
out=$1
mkdir -p "$out/parts"

# One-line entries: "deb [options] uri suite components" becomes the same
# line with deb-src; comments and deb-src lines stay out.
one_line_entries() {
  local f
  for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
  done
}

# deb822 stanzas whose Types include deb and that are not disabled: each
# again with Types: deb-src. Field names are case-insensitive.
deb822_entries() {
  local f
  for f in "$etc"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           types = ""; enabled = 1; body = ""
           for (i = 1; i <= NF; i++) {
             line = $i; field = tolower(line)
             if (field ~ /^types:/) { types = " " substr(line, 7) " "; continue }
             if (field ~ /^enabled:[ \t]*no[ \t]*$/) enabled = 0
             if (line !~ /^#/) body = body line "\n"
           }
           if (enabled && types ~ /[ \t]deb[ \t]/) printf "Types: deb-src\n%s\n", body
         }' "$f"
  done
}

one_line_entries >"$out/deb-src.list"
deb822_entries >"$out/parts/deb-src.sources"
if [ ! -s "$out/deb-src.list" ] && [ ! -s "$out/parts/deb-src.sources" ]; then
  echo "No enabled deb entry in $etc/sources.list or $etc/sources.list.d/*.list," \
    "*.sources: the Windows libraries are built from the source packages of that archive" >&2
  exit 1
fi
