#!/bin/sh
# A critical error in the middle of a member under DOSBox: from DOS 3.1 on the stub answers Fail, so
# the write fails with a DOS error ("Disk Error", exit status 7), the member's new file is removed
# and a file it was to replace stays as it was; before DOS 3.1, where Fail does not exist, DOS's own
# handler answers (DOSBox's lets the write go through). DOSBox's drives never fail, so FAILW.COM
# raises INT 24h at the first write to the output file.
# usage: critical_error_test.sh DOSBOX_CONF STUB SFXTOOL FAILW_COM
set -eu
conf=$1 stub=$2 sfxtool=$3 failw=$4
command -v dosbox >/dev/null || { echo "dosbox is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/drive"
head -c 200000 /dev/urandom > "$work/in/BIG.BIN"
"$sfxtool" create -q --stub "$stub" -m 2 "$work/drive/SETUP.EXE" "$work/in/BIG.BIN"
cp "$failw" "$work/drive/FAILW.COM"
printf 'old file\r\n' > "$work/old"
# case, DOS version, whether an old file is there
cases="NEW:5.0:no OLD:5.0:yes OLD310:3.10:yes OLD30:3.0:yes OLD2:2.11:yes"
{
  printf 'FAILW\r\n'
  for c in $cases; do
    name=${c%%:*} rest=${c#*:}
    version=${rest%%:*} old=${rest#*:}
    mkdir "$work/drive/$name"
    [ "$old" = yes ] && cp "$work/old" "$work/drive/$name/BIG.BIN"
    printf 'VER SET %s %s\r\n' "${version%.*}" "${version#*.}"
    printf 'SETUP.EXE %s /W > %s.LOG\r\nSET E=0\r\nIF ERRORLEVEL 1 SET E=1\r\nIF ERRORLEVEL 7 SET E=7\r\n' "$name" "$name"
    printf 'ECHO %%E%%> %s.ST\r\n' "$name"
  done
} > "$work/drive/RUN.BAT"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 dosbox -conf "$conf" \
  -c "mount c $work/drive" -c "c:" -c "call RUN.BAT" -c exit >/dev/null 2>&1 ||
  { echo "DOSBox did not finish the runs"; exit 1; }

failed=0
fail() { echo "$1"; failed=1; }
status() { tr -d '\r\n' < "$work/drive/$1.ST"; }
for name in NEW OLD OLD310; do
  [ "$(status $name)" = 7 ] || fail "$name: exit status $(status $name), not 7"
  grep -q "Disk Error" "$work/drive/$name.LOG" || fail "$name: no \"Disk Error\": $(cat "$work/drive/$name.LOG")"
done
[ -z "$(ls "$work/drive/NEW")" ] || fail "NEW: left behind: $(ls "$work/drive/NEW")"
for name in OLD OLD310; do
  [ "$(ls "$work/drive/$name")" = BIG.BIN ] && cmp -s "$work/old" "$work/drive/$name/BIG.BIN" ||
    fail "$name: the old file did not stay as it was, or something else was left: $(ls "$work/drive/$name")"
done
for name in OLD30 OLD2; do
  [ "$(status $name)" = 0 ] || fail "$name: exit status $(status $name), not 0"
  cmp -s "$work/in/BIG.BIN" "$work/drive/$name/BIG.BIN" || fail "$name: the member was not expanded"
done
exit $failed
