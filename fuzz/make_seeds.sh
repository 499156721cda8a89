#!/bin/sh
# Rebuilds the seed corpora in fuzz/seeds/ from two small samples packed by sfxtool:
#   fuzz/make_seeds.sh [BUILD_DIR]      (default build, which must hold sfxtool and sfxstub-linux)
# A decoder seed is two split-seed bytes, the target's parameter bytes and one member's packed data;
# a whole-run seed is the flags byte and the archive behind the stub.
set -eu
export TZ=UTC
cd "$(dirname "$0")"
build=$(cd "../${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf seeds
mkdir -p seeds/run seeds/run_decoder seeds/lzw8_decoder seeds/lzw9_decoder seeds/method10_decoder \
  seeds/method11_decoder

{ cat ../demo/README.TXT; head -c 1500 ../demo/NUMBERS.TXT; } >"$work/TEXT.TXT"
{ printf 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\220\220\220xyzxyzxyzxyzxyz'; head -c 300 /dev/zero; printf 'end\n'; } \
  >"$work/RUNS.BIN"
# Text with rare bytes between its words, so that method 11's tree has codes longer than its
# decoder's lookup table: each rare byte is the count of trailing zeros of a fixed-seed number.
perl -e '
  my $seed = 7; binmode STDOUT;
  sub draw { $seed = ($seed * 1103515245 + 12345) % 2147483648; return $seed; }
  my @words = ("the ", "window ", "of ", "code ", "tree ");
  for (1 .. 900) {
    print $words[(draw() >> 8) % 5];
    my $r = draw() | 1 << 30; my $zeros = 0; while (!($r & 1)) { $r >>= 1; ++$zeros; }
    print chr(128 + $zeros) if $zeros > 2;
  }' >"$work/SKEWED.BIN"
# A fixed time, so that the members' stored dates and the seeds do not change from one build to the next.
touch -d "2024-05-06 12:00:00" "$work/TEXT.TXT" "$work/RUNS.BIN" "$work/SKEWED.BIN"
stubSize=$(wc -c <"$build/sfxstub-linux")

# The packed data of the only member of a self-extracting file: behind the 29-byte header that
# starts the archive, as long as the size stored at offset 15 of that header.
packed() {
  size=$(od -An -tu4 -j $((stubSize + 15)) -N4 "$1" | tr -d ' ')
  tail -c +$((stubSize + 30)) "$1" | head -c "$size"
}

for sample in TEXT RUNS SKEWED; do
  for method in 2 3 8 9 10 11; do
    "$build/sfxtool" create -m $method "$work/$sample$method.EXE" "$work/$sample."* >/dev/null
  done
  { printf '\001\000\000'; packed "$work/${sample}3.EXE"; } >seeds/run_decoder/$sample
  { printf '\067\023'; packed "$work/${sample}8.EXE"; } >seeds/lzw8_decoder/$sample
  { printf '\001\000'; packed "$work/${sample}9.EXE"; } >seeds/lzw9_decoder/$sample
  { printf '\067\023'; packed "$work/${sample}10.EXE"; } >seeds/method10_decoder/$sample
  { printf '\001\000'; packed "$work/${sample}11.EXE"; } >seeds/method11_decoder/$sample
done
"$build/sfxtool" create -m 8 --max-bits 9 "$work/RUNS9.EXE" "$work/RUNS.BIN" >/dev/null
{ printf '\005\000'; packed "$work/RUNS9.EXE"; } >seeds/lzw8_decoder/RUNS9
# Method 11 output of more than one call's room, so that later calls start with matches that reach
# the widest distances and the window.
cat ../demo/NUMBERS.TXT "$work/TEXT.TXT" >"$work/LONG.TXT"
touch -d "2024-05-06 12:00:00" "$work/LONG.TXT"
"$build/sfxtool" create -m 11 "$work/LONG11.EXE" "$work/LONG.TXT" >/dev/null
{ printf '\001\000'; packed "$work/LONG11.EXE"; } >seeds/method11_decoder/LONG

# Whole runs: every method with two members and comments, under different flags.
flags=0
for method in 2 3 8 9 10 11; do
  "$build/sfxtool" create -m $method --comment "Seed archive" --member-comment "RUNS.BIN=runs" \
    "$work/ALL$method.EXE" "$work/TEXT.TXT" "$work/RUNS.BIN" >/dev/null
  { printf "\\$(printf %03o $flags)"; tail -c +$((stubSize + 1)) "$work/ALL$method.EXE"; } >seeds/run/M$method
  flags=$((flags + 0x15))
done
