#!/usr/bin/env bash
# Every path the host guide and the header name is in the package ZIP, and
# the guide's marked code blocks are the sample's own code.
#
#   check-paths.sh ZIP WORK_FOLDER
#
# The rules, applied to the files as the package ships them:
# - the guide, outside code blocks: a `backticked` word that contains a slash
#   is a path from the package's root (unless it starts with ./, a command,
#   or with ~/ or $, a place outside the package), a trailing slash
#   meaning a folder; a backticked bare file name ending in .cpp, .h, .txt,
#   .md, .sh, .exe, .dll or .cmake is a file somewhere in the package, except
#   the system XInput DLLs' names (xinput1_3.dll, xinput1_4.dll,
#   xinput9_1_0.dll), which the pad DLL takes on
#   in a game's folder);
# - the header: a word with a slash that ends in one of those extensions is
#   a path from the package's root;
# - a code block right after a line "<!-- from PATH -->" is an excerpt of
#   that package file: its lines, blanks trimmed, stand there in this order,
#   bar empty ones and elisions ("// ..." or "# ..."); a block that
#   registers callbacks (SetCBOn...) must be such an excerpt.
set -euo pipefail
zip=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cmake -E chdir "$work" cmake -E tar xf "$zip"
root=$(find "$work" -mindepth 1 -maxdepth 1 -type d)
guide=$root/share/doc/Orvane/host-guide.md
header=$root/include/orvane/OrvaneRun.h
[ -f "$guide" ] && [ -f "$header" ] || { echo "the package lacks the guide or the header"; exit 1; }
failed=0
fail() { echo "$*"; failed=1; }

exists() {
  local p=$1
  case $p in
    */) [ -d "$root/$p" ] ;;
    */*) [ -e "$root/$p" ] ;;
    *) [ -n "$(find "$root" -type f -name "$p" -print -quit)" ] ;;
  esac
}

# The guide's backticked words outside code blocks.
while IFS= read -r word; do
  case $word in
    ./* | '~/'* | '$'* | *' '*) continue ;;
    */*) ;;
    xinput1_3.dll | xinput1_4.dll | xinput9_1_0.dll) continue ;;
    *.cpp | *.h | *.txt | *.md | *.sh | *.exe | *.dll | *.cmake) ;;
    *) continue ;;
  esac
  exists "$word" || fail "the guide names $word, which the package does not hold"
done < <(awk '/^[[:space:]]*```/ { code = !code; next } !code' "$guide" | grep -o '`[^`]*`' | tr -d '`' | sort -u)

while IFS= read -r word; do
  exists "$word" || fail "the header names $word, which the package does not hold"
done < <(grep -oE '[A-Za-z0-9_.-]+(/[A-Za-z0-9_.-]+)+\.(cpp|h|txt|md|sh|exe|dll|cmake)' "$header" | sort -u)

# The marked blocks: one file per block, its first line the source it quotes.
blocks=$work/blocks
mkdir -p "$blocks"
awk -v dir="$blocks" '
  /^<!-- from [^ ]+ -->$/ { from = $3; next }
  /^[[:space:]]*```/ {
    if (!code) { code = 1; n++; out = dir "/" n; print (from == "" ? "-" : from) > out; from = ""; next }
    code = 0; close(out); next
  }
  code { print > out }
  { from = "" }' "$guide"
for block in "$blocks"/*; do
  [ -e "$block" ] || continue
  source=$(head -n1 "$block")
  if [ "$source" = - ]; then
    grep -q 'SetCBOn' "$block" && fail "a code block of the guide registers callbacks but quotes no sample file"
    continue
  fi
  [ -f "$root/$source" ] || { fail "a code block of the guide quotes $source, which the package does not hold"; continue; }
  missing=$(awk '
    function trim(s) { sub(/^[[:space:]]+/, "", s); sub(/[[:space:]]+$/, "", s); return s }
    NR == FNR { src[++n] = trim($0); next }
    FNR == 1 { next }
    { line = trim($0) }
    line == "" || line ~ /^(\/\/|#) \.\.\./ { next }
    { while (at < n && src[++at] != line) ; if (src[at] != line) { print line; exit } }' "$root/$source" "$block")
  [ -z "$missing" ] || fail "the guide's excerpt of $source has a line that is not there (in that order): $missing"
done
[ "$failed" -eq 0 ] && echo "every path the guide and the header name is in the package"
exit "$failed"
