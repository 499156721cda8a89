#!/bin/sh
# What a real DOS kernel shows of the DOS stub and DOSBox cannot, in one boot of FreeDOS under QEMU:
# - an existing read-only file of a member's name is refused ("Could not open ", exit status 1) and
#   stays as it was;
# - a write-protected floppy as the output drive raises a critical error at the create, which the
#   stub answers Fail: DOS's own handler would ask "Abort, Retry, Fail?" and the boot would hang.
#   FreeDOS then fails the create with a code below 6, so the member is "Could not open " (exit
#   status 1) and nothing is written;
# - Ctrl-C, sent through QEMU's monitor once the guest shows that a large member is expanding: the
#   partial file is removed, a file being replaced stays as it was, exit status 1;
# - too little memory (KEEPMEM.COM stays resident with all but 60 KB): "Insufficient Memory", exit
#   status 2, no file made.
# usage: real_kernel_test.sh STUB SFXTOOL KEEPMEM_COM FLOPPY WORK_ROOT
set -eu
stub=$1 sfxtool=$2 keepmem=$3 floppy=$4 work_root=$5
[ -r "$floppy" ] || { echo "the FreeDOS boot floppy $floppy is not there, so the FreeDOS runs are skipped"; exit 77; }
for tool in qemu-system-i386 mcopy sfdisk mkfs.fat; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/install-deps installs it)"; exit 1; }
done
. "$(dirname "$0")/freedos.sh"
mkdir -p "$work_root"
work=$(mktemp -d "$work_root/real-kernel.XXXXXX")
trap 'exec 3>&-; rm -rf "$work"' EXIT
drive=$work/drive
mkdir "$work/in" "$drive"
head -c 3000000 /dev/urandom > "$work/in/BIG.BIN"
printf 'new\r\n' > "$work/in/A.TXT"
printf 'old file\r\n' > "$work/old"
for case in RO CRIT NEW OLD MEM; do mkdir "$drive/$case"; done
"$sfxtool" create -q --stub "$stub" "$drive/RO/SETUP.EXE" "$work/in/A.TXT"
cp "$work/old" "$drive/RO/A.TXT"
for case in CRIT NEW OLD MEM; do "$sfxtool" create -q --stub "$stub" -m 2 "$drive/$case/SETUP.EXE" "$work/in/BIG.BIN"; done
cp "$work/old" "$drive/OLD/BIG.BIN"

status_lines() {  # the exit status, 0 to 7, into \NAME.ST
  printf 'SET E=0\r\n'
  for level in 1 2 3 4 5 6 7; do printf 'IF ERRORLEVEL %s SET E=%s\r\n' $level $level; done
  printf 'ECHO %%E%%>\\%s.ST\r\n' "$1"
}
{
  # With BREAK ON the kernel looks for Ctrl-C at every call, not only at console input and output.
  printf '@ECHO OFF\r\nBREAK ON\r\nC:\r\n'
  printf 'CD \\RO\r\nSETUP.EXE /W > \\RO.LOG\r\n' && status_lines RO
  printf 'CD \\CRIT\r\nSETUP.EXE B:\\ /W > \\CRIT.LOG\r\n' && status_lines CRIT
  # The console goes to COM1, which the host watches to know when the member is expanding.
  for case in NEW OLD; do printf 'CD \\%s\r\nSETUP.EXE /W > AUX\r\n' $case && status_lines $case; done
  printf 'A:\\KEEPMEM\r\nCD \\MEM\r\nSETUP.EXE /W > \\MEM.LOG\r\n' && status_lines MEM
  printf 'A:\\QUIT.COM\r\n'
} > "$work/AUTOEXEC.BAT"
freedos_prepare "$floppy" "$work" "$drive" "$work/AUTOEXEC.BAT" "$keepmem"
mattrib -i "$(freedos_disk "$work/disk.img")" +r ::/RO/A.TXT
mkfs.fat -C "$work/protected.img" 1440 >/dev/null

mkfifo "$work/monitor"
: > "$work/serial.log"
freedos_boot "$work" 120 -drive file="$work/protected.img",format=raw,if=floppy,index=1,readonly=on \
  -serial file:"$work/serial.log" -monitor stdio < "$work/monitor" > "$work/boot.log" &
boot=$!
exec 3> "$work/monitor"
failed=0
fail() { echo "$1"; failed=1; }
# Waits until the serial line has shown the member expanding COUNT times, while the guest runs.
expanding() {
  while [ "$(grep -o 'Expanding BIG.BIN' "$work/serial.log" | wc -l)" -lt "$1" ]; do
    kill -0 $boot 2>/dev/null || return 1
    sleep 0.05
  done
}
for count in 1 2; do
  if expanding $count; then echo "sendkey ctrl-c" >&3; else fail "run $count of the member never started"; fi
done
wait $boot || { cat "$work/boot.log"; exit 1; }
freedos_read_back "$work" "$drive"

status() { tr -d '\r\n' < "$drive/$1.ST"; }
log() { cat "$drive/$1.LOG"; }
[ "$(status RO)" = 1 ] || fail "RO: exit status $(status RO), not 1"
[ "$(log RO)" = "$(printf 'Could not open A.TXT\r')" ] || fail "RO: console: $(log RO)"
cmp -s "$work/old" "$drive/RO/A.TXT" || fail "RO: the read-only file changed"
[ "$(status CRIT)" = 1 ] || fail "CRIT: exit status $(status CRIT), not 1"
[ "$(log CRIT)" = "$(printf 'Could not open B:\\BIG.BIN\r')" ] || fail "CRIT: console: $(log CRIT)"
[ -z "$(mdir -b -i "$work/protected.img" ::/ 2>/dev/null)" ] || fail "CRIT: the floppy holds: $(mdir -b -i "$work/protected.img" ::/)"
for case in NEW OLD; do [ "$(status $case)" = 1 ] || fail "$case: exit status $(status $case), not 1"; done
[ "$(ls "$drive/NEW")" = SETUP.EXE ] || fail "NEW: left behind: $(ls "$drive/NEW")"
[ "$(ls "$drive/OLD" | sort | tr '\n' ' ')" = "BIG.BIN SETUP.EXE " ] && cmp -s "$work/old" "$drive/OLD/BIG.BIN" ||
  fail "OLD: the old file did not stay as it was, or something else was left: $(ls "$drive/OLD")"
[ "$(status MEM)" = 2 ] || fail "MEM: exit status $(status MEM), not 2"
[ "$(log MEM)" = "$(printf 'Insufficient Memory\r')" ] || fail "MEM: console: $(log MEM)"
[ "$(ls "$drive/MEM")" = SETUP.EXE ] || fail "MEM: made: $(ls "$drive/MEM")"
[ $failed = 0 ] || { echo "serial line:"; tr -c '[:print:]\n' . < "$work/serial.log" | head -c 2000; }
exit $failed
