#!/bin/sh
# The DOS stub when DOS has too little memory for its blocks (60 KB free: enough to load it, not for
# its work area and buffers): "Insufficient Memory", exit status 2, and no file made.
# usage: memory_test.sh DOSBOX_CONF STUB SFXTOOL KEEPMEM_COM
set -eu
conf=$1 stub=$2 sfxtool=$3 keepmem=$4
command -v dosbox >/dev/null || { echo "dosbox is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/drive" "$work/drive/OUT"
printf 'some text\r\n' > "$work/in/A.TXT"
"$sfxtool" create -q --stub "$stub" "$work/drive/SETUP.EXE" "$work/in/A.TXT"
cp "$keepmem" "$work/drive/KEEPMEM.COM"
printf 'KEEPMEM\r\nSETUP.EXE OUT > SETUP.LOG\r\nSET E=0\r\nIF ERRORLEVEL 1 SET E=1\r\nIF ERRORLEVEL 2 SET E=2\r\nIF ERRORLEVEL 3 SET E=3\r\nECHO %%E%%> SETUP.ST\r\n' \
  > "$work/drive/RUN.BAT"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$conf" \
  -c "mount c $work/drive" -c "c:" -c "call RUN.BAT" -c exit >/dev/null 2>&1 ||
  { echo "DOSBox did not finish the run"; exit 1; }
failed=0
printf 'Insufficient Memory\r\n' | cmp -s - "$work/drive/SETUP.LOG" ||
  { echo "console: $(cat "$work/drive/SETUP.LOG")"; failed=1; }
[ "$(tr -d '\r\n' < "$work/drive/SETUP.ST")" = 2 ] || { echo "exit status $(cat "$work/drive/SETUP.ST")"; failed=1; }
[ -z "$(ls "$work/drive/OUT")" ] || { echo "made: $(ls "$work/drive/OUT")"; failed=1; }
exit $failed
