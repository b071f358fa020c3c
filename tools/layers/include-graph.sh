#!/usr/bin/env bash
# The include graph between the folders of src/: for each folder, which other
# folders' headers its files include, with the count of such includes.
# Usage: tools/layers/include-graph.sh [src-dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}
cd "$src"
for f in */*.cpp */*.h */*.c; do
  [ -f "$f" ] || continue
  from=${f%%/*}
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z_]*\)\/[^"]*".*/\1/p' "$f" |
    while read -r to; do
      if [ "$to" != "$from" ] && [ -d "$to" ]; then echo "$from $to"; fi
    done
done | sort | uniq -c | awk '{ d[$2] = d[$2] sprintf(" %s(%d)", $3, $1) } END { for (f in d) print f ":" d[f] }' | sort
