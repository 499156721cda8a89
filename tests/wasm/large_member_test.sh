#!/bin/sh
# A member of the largest size a member may have, 30081023 bytes, through the Node command: created,
# tested and extracted by it, and the file it made tested by the native sfxtool too.
# usage: large_member_test.sh SFXTOOL_WASM_JS SFXTOOL STUB WORK_DIR
set -eu
wasm=$1 sfxtool=$2 stub=$3 work=$4
rm -rf "$work" && mkdir -p "$work/out" && cd "$work"
# Text that packs, with enough variety that the window method has real work: the same bytes every run.
awk 'BEGIN { x = 1; while (n < 30081023) { x = (x * 69069 + 1) % 4294967296; line = sprintf("%08d %s\n", n, substr("abcdefghijklmnopqrstuvwxyz", x % 26 + 1, x % 11 + 1)); printf "%s", line; n += length(line) } }' |
  head -c 30081023 > big.dat
[ "$(wc -c < big.dat)" -eq 30081023 ]
node "$wasm" create -q --stub "$stub" -m 11 -1 big.exe big.dat
node "$wasm" test big.exe
"$sfxtool" test big.exe
node "$wasm" extract -q -d out big.exe
cmp big.dat out/BIG.DAT
echo "sfxtool-wasm: a member of 30081023 bytes made, tested and extracted"
