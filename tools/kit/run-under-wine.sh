#!/usr/bin/env bash
# Runs a host program under Wine and a throwaway Xvfb display beside the test
# kit's virtual controller, with the kit's target window in front, plays a
# scenario on the controller and prints what the target window received.
#
#   run-under-wine.sh [--scenario FILE] [--wait SECONDS] [--devices N] HOST.exe [HOST ARGUMENTS...]
#
# --scenario FILE  the controller script to play (default: sample-scenario.txt
#                  beside this script, made for the sample host's profile)
# --wait SECONDS   how long the host has to start the engine before the
#                  scenario begins (default 5)
# --devices N      virtual controllers the host finds at API_BeginOrv (default 1)
#
# The kit runs the host in its own bitness, read from the program's image: a
# 64-bit host with the 64-bit engine (bin/x64/OrvaneRun.dll), the doubles
# in x64/ beside this script and Wine's 64-bit loader.
#
# The Wine prefix is $ORVANE_KIT_PREFIX (default ~/.cache/orvane-testkit/wineprefix,
# or wineprefix64 for a 64-bit host), created on first use; its Wine server
# is ended when the run is over, so do not point it at a prefix other
# programs use. The kit's dinput8.dll (and OrvaneRun.dll from the package
# when the host's folder has none) is copied beside the host for the run and
# removed afterwards. The exit status is the host's.
set -euo pipefail

kit=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
package=$(cd "$kit/../../.." && pwd)

usage() {
  sed -n 's/^#   //p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

scenario=$kit/sample-scenario.txt
wait_s=5
devices=1
while [ $# -gt 0 ]; do
  case $1 in
    --scenario) [ $# -ge 2 ] || usage; scenario=$2; shift 2 ;;
    --wait) [ $# -ge 2 ] || usage; wait_s=$2; shift 2 ;;
    --devices) [ $# -ge 2 ] || usage; devices=$2; shift 2 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
case $wait_s$devices in *[!0-9]*) usage ;; esac
[ -f "$1" ] || { echo "run-under-wine: no host program $1" >&2; exit 2; }
[ -f "$scenario" ] || { echo "run-under-wine: no scenario $scenario" >&2; exit 2; }
for tool in wine wineserver xvfb-run xauth od; do
  command -v "$tool" >/dev/null || { echo "run-under-wine: $tool is missing (Debian: wine wine32:i386 wine64 xvfb xauth)" >&2; exit 2; }
done

# The machine field of the program's PE header: 8664 x64, 014c 32-bit.
machine() {
  local at
  at=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx1 -j$((at + 4)) -N2 "$1" | awk '{ print $2 $1 }'
}
case $(machine "$1") in
  8664)
    bits=64
    # Debian's wine takes the 32-bit loader whenever wine32 is there.
    wine=$(command -v /usr/lib/wine/wine64 || command -v wine64 || echo wine) ;;
  014c)
    bits=32
    wine=wine
    if [ -x /usr/lib/wine/wine ] && ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
      echo "run-under-wine: $1 is a 32-bit program and this machine cannot run 32-bit programs; build the host for x64 (share/Orvane/mingw-x86_64.cmake)" >&2
      exit 2
    fi ;;
  *) echo "run-under-wine: $1 is not a 32-bit or 64-bit Windows program" >&2; exit 2 ;;
esac

# Everything that opens windows runs on a display of its own; the prefix's
# Wine server must end before that display goes away.
if [ -z "${ORVANE_KIT_ON_DISPLAY:-}" ]; then
  export ORVANE_KIT_ON_DISPLAY=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --scenario "$scenario" \
    --wait "$wait_s" --devices "$devices" -- "$@"
fi

host=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
hostdir=$(dirname "$host")
if [ "$bits" = 64 ]; then
  doubles=$kit/x64
  engine=$package/bin/x64/OrvaneRun.dll
  export WINEPREFIX=${ORVANE_KIT_PREFIX:-$HOME/.cache/orvane-testkit/wineprefix64}
  export WINEARCH=win64
else
  doubles=$kit
  engine=$package/bin/OrvaneRun.dll
  export WINEPREFIX=${ORVANE_KIT_PREFIX:-$HOME/.cache/orvane-testkit/wineprefix}
  export WINEARCH=win32
fi
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers; the folder's dinput8.dll before Wine's own.
export WINEDLLOVERRIDES="mscoree,mshtml=;dinput8=n,b"

work=$(mktemp -d)
copied=()
cleanup() {
  wineserver -k 2>/dev/null || true
  for f in "${copied[@]}"; do rm -f "$f"; done
  rm -rf "$work"
}
trap cleanup EXIT

# The kit's DLL beside the host, where the override finds it; a different
# dinput8.dll already there is left alone and the run refused.
place() {
  local from=$1 to=$hostdir/$(basename "$1")
  if [ -e "$to" ]; then
    cmp -s "$from" "$to" && return 0
    [ "${2:-}" = keep ] && return 0
    echo "run-under-wine: $to is not the kit's; move it aside first" >&2
    exit 2
  fi
  cp "$from" "$to"
  copied+=("$to")
}
place "$doubles/dinput8.dll"
place "$engine" keep

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run-under-wine: creating the $bits-bit Wine prefix $WINEPREFIX" >&2
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi

# Waits up to SECONDS for a line matching PATTERN in FILE.
wait_for() {
  local file=$1 pattern=$2 seconds=$3 i
  for ((i = 0; i < seconds * 10; i++)); do
    grep -q "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

record=$work/target.txt
"$wine" "$doubles/target_window.exe" "$("$wine" winepath -w "$record")" --seconds 3600 >/dev/null 2>&1 &
wait_for "$record" '^[0-9]* ready' 60 || { echo "run-under-wine: the target window did not start" >&2; exit 1; }
# Published before the host starts, so its API_BeginOrv finds the controllers.
"$wine" "$doubles/vjoy_play.exe" --devices "$devices" --delay $((wait_s * 1000)) --hold 3600000 \
  "$("$wine" winepath -w "$scenario")" >"$work/vjoy.txt" 2>&1 &
wait_for "$work/vjoy.txt" 'vjoy_play: ready' 60 || {
  echo "run-under-wine: the virtual controller did not start:" >&2
  cat "$work/vjoy.txt" >&2
  exit 1
}
echo "run-under-wine: a $bits-bit host, $devices virtual controller(s), the scenario $(basename "$scenario") starts in $wait_s s"

rc=0
(cd "$hostdir" && "$wine" "$host" "$@") || rc=$?
grep -q 'vjoy_play: played' "$work/vjoy.txt" || echo "run-under-wine: the host ended before the scenario did"

# The record without the cursor samples; a run of pointer moves as one line.
echo "What the target window received (ms since it started):"
tr -d '\r' <"$record" | awk '
  function flush() {
    if (moves == 1) print "  " first " mousemove " from
    if (moves > 1) print "  " first " pointer " from " -> " to " (" moves " moves)"
    moves = 0
  }
  $2 == "cursor" || $2 == "ready" || $2 == "closed" { next }
  $2 == "mousemove" { if (!moves) { first = $1; from = $3 " " $4 } to = $3 " " $4; moves++; next }
  { flush(); n++; print "  " $0 }
  END { flush(); if (!n && !moves) print "  nothing" }'
exit "$rc"
