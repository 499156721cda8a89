#!/bin/sh
# The DOS stub's speed on FreeDOS under QEMU: a 1 MB member of each method expanded by two stubs (say
# the one before a change and the one after), timed inside the guest with the BIOS tick count
# (55 ms steps) over RUNS expansions in a row, on a hard disk image that holds every case; ROUNDS
# boots, medians. Prints, for each method, each stub's milliseconds per expansion and their ratio.
# Usage: bench/dos_speed.sh OLD_STUB NEW_STUB SFXTOOL [RUNS] [ROUNDS]  (5, 3). The FreeDOS floppy is
# found beside the source tree (../shared/freedos) unless FREEDOS_IMAGE names it; it is copied, never
# written. Needs qemu-system-i386, mtools, sfdisk, mkfs.fat, as and ld.
set -eu
old=$(realpath "$1") new=$(realpath "$2") sfxtool=$(realpath "$3")
runs=${4:-5} rounds=${5:-3}
here=$(cd "$(dirname "$0")" && pwd)
floppy=${FREEDOS_IMAGE:-$here/../../shared/freedos/freedos-boot-1440k.img}
[ -f "$floppy" ] || { echo "no FreeDOS floppy at $floppy"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/var/tmp}/sfxdosbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
methods="2 3 8 9 10 11"

# 1 MB of text that packs as text does: words and numbers of a small vocabulary, lines of varied length.
awk 'BEGIN { srand(7); split("the quick brown fox jumps over lazy dog archive member stub method table", w)
  while (n < 1048576) { line = ""; k = 4 + int(rand() * 10)
    for (i = 0; i < k; i++) line = line w[1 + int(rand() * 14)] " " int(rand() * 1000) " "
    print line; n += length(line) + 1 } }' | head -c 1048576 > DATA.TXT

as --32 -o ticks.o "$here/dos_ticks.S"
ld -m elf_i386 -Ttext 0x100 --oformat binary -e _start -o TICKS.COM ticks.o
# Ends QEMU through its isa-debug-exit device.
printf '\260\000\346\364\315\040' > QUIT.COM

# A hard disk of whole cylinders (16 heads, 63 sectors), one FAT16 partition of type 0Eh, which the
# FreeDOS kernel reads by LBA.
cylinders=130
sectors=$((cylinders * 16 * 63))
truncate -s $((sectors * 512)) disk.img
echo 'start=63, type=e' | sfdisk -q disk.img
mkfs.fat -F 16 --offset 63 disk.img $(((sectors - 63) / 2)) >/dev/null
disk="disk.img@@$((63 * 512))"

crlf() { sed 's/$/\r/'; }
{
  echo '@ECHO OFF'
  for m in $methods; do
    for stub in O N; do
      echo "MD $stub$m"
      echo "$stub$m.EXE $stub$m /W > NUL"
      echo "TICKS >> T.TXT"
      i=0
      while [ $i -lt "$runs" ]; do echo "$stub$m.EXE $stub$m /W > NUL"; i=$((i + 1)); done
      echo "TICKS >> T.TXT"
    done
  done
  echo 'QUIT'
} | crlf > RUN.BAT
for m in $methods; do
  "$sfxtool" create -q --stub "$old" -m "$m" "O$m.EXE" DATA.TXT
  "$sfxtool" create -q --stub "$new" -m "$m" "N$m.EXE" DATA.TXT
done
mcopy -i "$disk" RUN.BAT TICKS.COM QUIT.COM O*.EXE N*.EXE ::/

cp "$floppy" boot.img
chmod u+w boot.img
printf 'C:\r\nCALL RUN.BAT\r\n' > AUTOEXEC.BAT
mcopy -o -i boot.img AUTOEXEC.BAT ::/

: > times
round=1
while [ $round -le "$rounds" ]; do
  mdel -i "$disk" ::/T.TXT 2>/dev/null || true
  status=0
  timeout 1200 qemu-system-i386 -m 16 -drive file=boot.img,format=raw,if=floppy -drive file=disk.img,format=raw,if=ide -boot a -display none \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 || status=$?
  [ $status -eq 1 ] || { echo "QEMU ended with status $status, not through QUIT.COM"; exit 1; }
  mtype -i "$disk" ::/T.TXT | tr -d '\r' > ticks
  # Two counts a case, in the order RUN.BAT has them.
  set -- $(cat ticks)
  for m in $methods; do
    for stub in O N; do
      echo "$m $stub $(( (0x$2 - 0x$1) * 54925 / runs ))" >> times
      shift 2
    done
  done
  round=$((round + 1))
done

for m in $methods; do
  for stub in O N; do
    mcopy -o -i "$disk" "::/$stub$m/DATA.TXT" "out$stub$m"
    cmp -s DATA.TXT "out$stub$m" || { echo "method $m, stub $stub: expanded wrong"; exit 1; }
  done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)) }'; }
printf 'method  old ms  new ms  new/old\n'
for m in $methods; do
  o=$(awk -v m="$m" '$1 == m && $2 == "O" { print $3 / 1000 }' times | median)
  n=$(awk -v m="$m" '$1 == m && $2 == "N" { print $3 / 1000 }' times | median)
  awk -v m="$m" -v o="$o" -v n="$n" 'BEGIN { printf "%6s  %6d  %6d  %7.3f\n", m, o, n, n / o }'
done
