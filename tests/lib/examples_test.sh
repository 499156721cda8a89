#!/bin/sh
# The guide's two example programs on a self-extracting file that sfxtool makes: the listing names
# every member, one member comes out on standard output as it went in, and a missing or damaged
# member fails.
#   examples_test.sh SFXTOOL LIST_ARCHIVE EXTRACT_MEMBER
set -eu
sfxtool=$1 list=$2 extract=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'first file\n' >"$work/one.txt"
seq 1 3000 >"$work/numbers.txt"
"$sfxtool" create -q --comment "Two files" "$work/OUT.EXE" "$work/one.txt" "$work/numbers.txt"

"$list" "$work/OUT.EXE" >"$work/listing"
grep -q '^self-extracting at offset [0-9]*$' "$work/listing"
grep -q '^Two files$' "$work/listing"
grep -q '^ONE.TXT ' "$work/listing"
grep -q '^NUMBERS.TXT ' "$work/listing"

"$extract" "$work/OUT.EXE" NUMBERS.TXT >"$work/numbers.out"
cmp "$work/numbers.txt" "$work/numbers.out"

if "$extract" "$work/OUT.EXE" MISSING.TXT >/dev/null 2>"$work/error"; then exit 1; fi
grep -q 'no member MISSING.TXT' "$work/error"

# A stored member's first byte, behind its 29-byte header, changed: the CRC no longer matches.
"$sfxtool" create -q -m stored "$work/BAD.EXE" "$work/numbers.txt"
offset=$("$list" "$work/BAD.EXE" | sed -n 's/^self-extracting at offset //p')
printf 'X' | dd of="$work/BAD.EXE" bs=1 seek=$((offset + 29)) conv=notrunc 2>/dev/null
if "$extract" "$work/BAD.EXE" NUMBERS.TXT >/dev/null 2>"$work/error"; then exit 1; fi
grep -q 'CRC mismatch' "$work/error"
