#!/bin/sh
# OrvaneRun.dll as the linker wrote it, read on the build machine (no Wine):
# check_engine_image.sh DLL OBJDUMP FORMAT DEF. FORMAT pei-i386 (a PE32 image)
# or pei-x86-64 (PE32+); the named exports are exactly the names of DEF, the
# export list both bitnesses share; only system libraries are imported.
set -eu
dll=$1
objdump=$2
format=$3
def=$4
dump=$($objdump -p "$dll")
. "$(dirname "$0")/../support/pe_image.sh"
expect_format "$format"
wanted=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d; s/[[:space:]]*;.*//; s/^[[:space:]]*//; s/[[:space:]].*//' |
         grep -v '^$' | sort)
found=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
        sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)
missing=$(printf '%s\n' "$wanted" | grep -vxF "$found" || true)
extra=$(printf '%s\n' "$found" | grep -vxF "$wanted" || true)
[ -z "$missing" ] || { echo "exports missing: $missing"; fail=1; }
[ -z "$extra" ] || { echo "exports not in $def: $extra"; fail=1; }
[ -n "$found" ] || { echo "no named exports"; fail=1; }
for lib in $(printf '%s\n' "$dump" | sed -n 's/.*DLL Name: //p'); do
  case $(printf '%s' "$lib" | tr 'A-Z' 'a-z') in
    kernel32.dll|user32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|shell32.dll|shlwapi.dll|winmm.dll|dinput8.dll) ;;
    *) echo "unexpected import: $lib"; fail=1 ;;
  esac
done
[ $fail -eq 0 ] && echo "OrvaneRun: $format image, $(printf '%s\n' "$found" | wc -l) exports as $def lists, system imports only"
exit $fail
