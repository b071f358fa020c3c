# Sourced by the image checks: `dump` is a DLL's `objdump -p`; `expect`
# records a miss; `expect_format FORMAT` checks the image format and its
# header (pei-i386: PE32, pei-x86-64: PE32+).
fail=0
expect() {
  if ! printf '%s\n' "$dump" | grep -Eq "$1"; then echo "missing: $2"; fail=1; fi
}
expect_format() {
  expect "file format $1\$" "image format $1"
  case $1 in
    pei-x86-64) expect "^Magic[[:space:]]+020b" "PE32+ header" ;;
    *) expect "^Magic[[:space:]]+010b" "PE32 header" ;;
  esac
}
