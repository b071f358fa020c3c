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
# The Wine prefix is $ORVANE_KIT_PREFIX (default ~/.cache/orvane-testkit/wineprefix),
# created on first use; its Wine server is ended when the run is over, so do
# not point it at a prefix other programs use. The kit's dinput8.dll (and
# OrvaneRun.dll from the package when the host's folder has none) is copied
# beside the host for the run and removed afterwards. The exit status is the
# host's.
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
for tool in wine wineboot wineserver winepath xvfb-run xauth; do
  command -v "$tool" >/dev/null || { echo "run-under-wine: $tool is missing (Debian: wine wine32:i386 xvfb xauth)" >&2; exit 2; }
done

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
export WINEPREFIX=${ORVANE_KIT_PREFIX:-$HOME/.cache/orvane-testkit/wineprefix}
export WINEARCH=win32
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
place "$kit/dinput8.dll"
place "$package/bin/OrvaneRun.dll" keep

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "run-under-wine: creating the Wine prefix $WINEPREFIX" >&2
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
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
wine "$kit/target_window.exe" "$(winepath -w "$record")" --seconds 3600 >/dev/null 2>&1 &
wait_for "$record" '^[0-9]* ready' 60 || { echo "run-under-wine: the target window did not start" >&2; exit 1; }
# Published before the host starts, so its API_BeginOrv finds the controllers.
wine "$kit/vjoy_play.exe" --devices "$devices" --delay $((wait_s * 1000)) --hold 3600000 \
  "$(winepath -w "$scenario")" >"$work/vjoy.txt" 2>&1 &
wait_for "$work/vjoy.txt" 'vjoy_play: ready' 60 || {
  echo "run-under-wine: the virtual controller did not start:" >&2
  cat "$work/vjoy.txt" >&2
  exit 1
}
echo "run-under-wine: $devices virtual controller(s), the scenario $(basename "$scenario") starts in $wait_s s"

rc=0
(cd "$hostdir" && wine "$host" "$@") || rc=$?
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
