#!/bin/sh
# Runs DOS programs on FreeDOS under QEMU, or under Bochs when FREEDOS_EMULATOR=bochs: a copy of the
# boot floppy (A:) gets an AUTOEXEC.BAT and the helper programs, a hard-disk image (C:) gets the files
# of a host folder, one boot runs the batch, and the host folder then holds what C: holds afterwards,
# file times included.
#   freedos.sh run FLOPPY WORK DRIVE AUTOEXEC [PROGRAM...]
# WORK is a folder for the images; DRIVE the host folder that C: mirrors; the PROGRAMs are copied to
# A:\. The batch ends the emulator with A:\QUIT.COM. Bochs, unlike QEMU, enforces the 64 KB limits
# of real-mode segments: an access past one is a CPU error there, which ends it. Sourced, the script
# gives the steps one by one, for the tests that work on the images between them (freedos_prepare,
# freedos_boot, freedos_boot_bochs, freedos_read_back).
set -eu

# A partition at sector 63 of a disk of whole cylinders of 16 heads by 63 sectors, marked FAT16 with
# LBA (0Eh): with 06h the kernel reads the geometry wrongly and cannot read drive C.
freedos_sectors_per_cylinder=1008
freedos_partition_start=63

freedos_disk() {  # freedos_disk IMAGE  - mtools' name for C: in IMAGE
  echo "$1@@$((freedos_partition_start * 512))"
}

# freedos_prepare FLOPPY WORK DRIVE AUTOEXEC [PROGRAM...]
freedos_prepare() {
  floppy=$1 work=$2 drive=$3 autoexec=$4
  shift 4
  cp "$floppy" "$work/floppy.img"
  chmod u+w "$work/floppy.img"
  if [ "${FREEDOS_EMULATOR:-qemu}" = bochs ]; then
    # ba 00 89 / be 0f 01 / b9 08 00 / ac / ee / e2 fc / cd 20: mov dx,8900h; mov si,10Fh; mov cx,8;
    # l: lodsb; out dx,al; loop l; int 20h; then "Shutdown", which Bochs's shutdown port ends on.
    printf '\272\000\211\276\017\001\271\010\000\254\356\342\374\315\040Shutdown' > "$work/QUIT.COM"
  else
    # b0 00 / e6 f4 / cd 20: mov al,0; out 0f4h,al (QEMU's isa-debug-exit ends the emulator); int 20h.
    printf '\260\000\346\364\315\040' > "$work/QUIT.COM"
  fi
  mcopy -o -i "$work/floppy.img" "$autoexec" ::/AUTOEXEC.BAT
  mcopy -o -i "$work/floppy.img" "$work/QUIT.COM" "$@" ::/
  used_kb=$(du -sk "$drive" | cut -f1)
  cylinders=$(( (used_kb * 3 * 2 + 65536) / freedos_sectors_per_cylinder + 1 ))
  sectors=$((cylinders * freedos_sectors_per_cylinder))
  rm -f "$work/disk.img"
  truncate -s $((sectors * 512)) "$work/disk.img"
  echo "start=$freedos_partition_start, type=e" | sfdisk -q "$work/disk.img"
  mkfs.fat -F 16 --offset $freedos_partition_start -h $freedos_partition_start "$work/disk.img" \
    $(( (sectors - freedos_partition_start) / 2 )) >/dev/null
  # 8.3 names only: the kernel reads no long names, and DOS names are upper case.
  if [ -n "$(ls -A "$drive")" ]; then
    MTOOLS_NO_VFAT=1 mcopy -s -m -i "$(freedos_disk "$work/disk.img")" "$drive"/* ::/
  fi
}

# freedos_boot WORK SECONDS [QEMU OPTION...]  - fails unless the batch ended the emulator in time
freedos_boot() {
  work=$1 seconds=$2
  shift 2
  status=0
  timeout "$seconds" qemu-system-i386 -display none -no-reboot -boot a \
    -drive file="$work/floppy.img",format=raw,if=floppy -drive file="$work/disk.img",format=raw,if=ide \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 "$@" >"$work/qemu.log" 2>&1 || status=$?
  # QUIT.COM's 0 reaches QEMU's exit status as 0 * 2 + 1.
  [ "$status" -eq 1 ] && return 0
  if [ "$status" -eq 124 ]; then echo "FreeDOS did not end within $seconds s"; else
    echo "QEMU ended with status $status before the batch did"; fi
  cat "$work/qemu.log"
  return 1
}

# freedos_boot_bochs WORK SECONDS  - fails unless the batch ended Bochs in time, without a CPU error
freedos_boot_bochs() {
  work=$1 seconds=$2
  cat > "$work/bochsrc" <<BOCHSRC
megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
floppya: 1_44=$work/floppy.img, status=inserted
ata0: enabled=1, ioaddr1=0x1f0, ioaddr2=0x3f0, irq=14
ata0-master: type=disk, path=$work/disk.img, mode=flat, cylinders=$cylinders, heads=16, spt=63
boot: floppy
mouse: enabled=0
display_library: term
cpu: count=1, ips=200000000, reset_on_triple_fault=0
log: $work/bochs.log
info: action=ignore
debug: action=ignore
# A fault past a segment's limit is a CPU error: fatal, or the BIOS's IRQ 5 handler would take it and
# loop for ever. Other devices' errors are only reported. The shutdown port's request is a panic.
error: action=report, cpu0=fatal
panic: action=fatal
BOCHSRC
  # Debian's Bochs starts in its debugger (c continues) and has no display without a terminal.
  echo c > "$work/bochs.rc"
  status=0
  timeout "$seconds" script -qfc "bochs -q -f $work/bochsrc -rc $work/bochs.rc" /dev/null \
    >"$work/bochs.out" 2>&1 </dev/null || status=$?
  grep -q "Shutdown port: shutdown requested" "$work/bochs.log" && return 0
  if [ "$status" -eq 124 ]; then echo "Bochs did not end within $seconds s"; else
    echo "Bochs ended before the batch did"; fi
  grep -E "^[0-9]+[ep]\[" "$work/bochs.log" | tail -20
  return 1
}

# freedos_read_back WORK DRIVE
freedos_read_back() {
  work=$1 drive=$2
  find "$drive" -mindepth 1 -delete
  MTOOLS_NO_VFAT=1 mcopy -s -m -n -i "$(freedos_disk "$work/disk.img")" '::/*' "$drive/"
}

if [ "${1:-}" = run ]; then
  shift
  freedos_prepare "$@"
  if [ "${FREEDOS_EMULATOR:-qemu}" = bochs ]; then
    freedos_boot_bochs "$2" "${FREEDOS_SECONDS:-300}"
  else
    freedos_boot "$2" "${FREEDOS_SECONDS:-300}"
  fi
  freedos_read_back "$2" "$3"
fi
