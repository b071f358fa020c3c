#!/bin/sh
# OrvanePad.dll's export directory and imports as the linker wrote them:
# check_exports.sh DLL [OBJDUMP FORMAT], FORMAT pei-i386 (the default) or
# pei-x86-64 (then also a PE32+ image).
set -eu
dll=$1
objdump=${2:-i686-w64-mingw32-objdump}
format=${3:-pei-i386}
dump=$($objdump -p "$dll")
. "$(dirname "$0")/../support/pe_image.sh"
expect_format "$format"
# Named exports: [index] name, index = ordinal - 1.
for entry in "0 DllMain" "1 XInputGetState" "2 XInputSetState" "3 XInputGetCapabilities" \
             "4 XInputEnable" "5 XInputGetDSoundAudioDeviceGuids" "6 XInputGetBatteryInformation" \
             "7 XInputGetKeystroke" "9 XInputGetAudioDeviceIds"; do
  set -- $entry
  expect "^[[:space:]]*\[ +$1\] $2\$" "$2 at ordinal $(( $1 + 1 ))"
done
named=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -Ec '^[[:space:]]+\[' || true)
[ "$named" -eq 9 ] || { echo "expected 9 named exports, found $named"; fail=1; }
# Every ordinal, the ordinal-only ones included.
for ordinal in 1 2 3 4 5 6 7 8 10 100 101 102 103 104 108; do
  expect "\+base\[ *$ordinal\]" "ordinal $ordinal"
done
entries=$(printf '%s\n' "$dump" | grep -c '+base\[' || true)
[ "$entries" -eq 15 ] || { echo "expected 15 ordinals, found $entries"; fail=1; }
# Ordinal 100 is XInputGetState itself.
rva() { printf '%s\n' "$dump" | sed -n "s/.*+base\[ *$1\] \([0-9a-f]*\) Export RVA.*/\1/p"; }
[ "$(rva 2)" = "$(rva 100)" ] || { echo "ordinal 100 is not XInputGetState"; fail=1; }
# Only system libraries are imported.
for lib in $(printf '%s\n' "$dump" | sed -n 's/.*DLL Name: //p'); do
  case $(printf '%s' "$lib" | tr 'A-Z' 'a-z') in
    kernel32.dll|msvcrt.dll|winmm.dll) ;;
    *) echo "unexpected import: $lib"; fail=1 ;;
  esac
done
[ $fail -eq 0 ] && echo "OrvanePad exports and imports as expected"
exit $fail
