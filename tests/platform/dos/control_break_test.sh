#!/bin/sh
# Ctrl-C in the middle of a member under DOSBox: the member's new file is removed, a file it was to
# replace stays as it was, nothing else is left behind, and the exit status is 1; under DOS 3 and
# later and under DOS 2 (where files are written in place). DOSBox never raises Ctrl-C itself, so
# BREAKW.COM raises INT 23h at the first write to the output file.
# usage: control_break_test.sh DOSBOX_CONF STUB SFXTOOL BREAKW_COM
set -eu
conf=$1 stub=$2 sfxtool=$3 breakw=$4
command -v dosbox >/dev/null || { echo "dosbox is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/drive"
head -c 200000 /dev/urandom > "$work/in/BIG.BIN"
"$sfxtool" create -q --stub "$stub" -m 2 "$work/drive/SETUP.EXE" "$work/in/BIG.BIN"
cp "$breakw" "$work/drive/BREAKW.COM"
printf 'old file\r\n' > "$work/old"
for case in NEW OLD NEW2 OLD2; do mkdir "$work/drive/$case"; done
cp "$work/old" "$work/drive/OLD/BIG.BIN"
cp "$work/old" "$work/drive/OLD2/BIG.BIN"
{
  printf 'BREAKW\r\n'
  for case in NEW OLD VER NEW2 OLD2; do
    if [ "$case" = VER ]; then printf 'VER SET 2 11\r\n'; continue; fi
    # Under DOS 2 the program finds its own file by its name in the current directory.
    printf 'SETUP.EXE %s /W > %s.LOG\r\n' "$case" "$case"
    printf 'IF ERRORLEVEL 1 ECHO 1 > %s.ONE\r\nIF ERRORLEVEL 2 ECHO 2 > %s.TWO\r\n' "$case" "$case"
  done
} > "$work/drive/RUN.BAT"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$conf" \
  -c "mount c $work/drive" -c "c:" -c "call RUN.BAT" -c exit >/dev/null 2>&1 ||
  { echo "DOSBox did not finish the runs"; exit 1; }

failed=0
fail() { echo "$1"; failed=1; }
for case in NEW OLD NEW2 OLD2; do
  [ -s "$work/drive/$case.ONE" ] && [ ! -s "$work/drive/$case.TWO" ] || fail "$case: exit status is not 1"
  grep -q "^Expanding BIG.BIN " "$work/drive/$case.LOG" || fail "$case: the member did not start"
done
for case in NEW NEW2; do
  [ -z "$(ls "$work/drive/$case")" ] || fail "$case: left behind: $(ls "$work/drive/$case")"
done
[ "$(ls "$work/drive/OLD")" = BIG.BIN ] && cmp -s "$work/old" "$work/drive/OLD/BIG.BIN" ||
  fail "OLD: the old file did not stay as it was, or something else was left: $(ls "$work/drive/OLD")"
# Under DOS 2 the file is written in place: the interrupted file is removed, as a new one is.
[ -z "$(ls "$work/drive/OLD2")" ] || fail "OLD2: left behind: $(ls "$work/drive/OLD2")"
exit $failed
