#!/bin/sh
# The DOS stub on a 386 (DOSBox with cputype=386, where the 486's BSWAP is an invalid opcode): every
# packing method expands to the same bytes as on a later processor.
# usage: processor_386_test.sh DOSBOX_CONF STUB SFXTOOL
set -eu
conf=$1 stub=$2 sfxtool=$3
command -v dosbox >/dev/null || { echo "dosbox is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/drive"
sed 's/^cputype=.*/cputype=386/' "$conf" > "$work/dosbox.conf"
grep -q '^cputype=386$' "$work/dosbox.conf" || { echo "$conf: no cputype line"; exit 1; }
i=0
while [ $i -lt 4000 ]; do echo "line $i: the quick brown fox jumps over the lazy dog $((i * 7919 % 1000))"; i=$((i + 1)); done \
  > "$work/in/TEXT.TXT"
head -c 20000 /dev/urandom >> "$work/in/TEXT.TXT"
methods="2 3 8 9 10 11"
for m in $methods; do
  "$sfxtool" create -q --stub "$stub" -m $m "$work/drive/M$m.EXE" "$work/in/TEXT.TXT"
  mkdir "$work/drive/OUT$m"
  printf 'M%s.EXE OUT%s > M%s.LOG\r\n' $m $m $m
done > "$work/drive/RUN.BAT"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$work/dosbox.conf" \
  -c "mount c $work/drive" -c "c:" -c "call RUN.BAT" -c exit >/dev/null 2>&1 ||
  { echo "DOSBox did not finish the runs"; exit 1; }
failed=0
for m in $methods; do
  cmp -s "$work/in/TEXT.TXT" "$work/drive/OUT$m/TEXT.TXT" ||
    { echo "method $m: not expanded right: $(cat "$work/drive/M$m.LOG")"; failed=1; }
done
exit $failed
