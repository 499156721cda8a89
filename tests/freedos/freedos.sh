#!/bin/sh
# Runs DOS programs on FreeDOS under QEMU: a copy of the boot floppy (A:) gets an AUTOEXEC.BAT and the
# helper programs, a hard-disk image (C:) gets the files of a host folder, one boot runs the batch,
# and the host folder then holds what C: holds afterwards, file times included.
#   freedos.sh run FLOPPY WORK DRIVE AUTOEXEC [PROGRAM...]
# WORK is a folder for the images; DRIVE the host folder that C: mirrors; the PROGRAMs are copied to
# A:\. The batch ends the emulator with A:\QUIT.COM. Sourced, it gives the steps one by one, for the
# tests that work on the images between them (freedos_prepare, freedos_boot, freedos_read_back).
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
  # b0 00 / e6 f4 / cd 20: mov al,0; out 0f4h,al (QEMU's isa-debug-exit ends the emulator); int 20h.
  printf '\260\000\346\364\315\040' > "$work/QUIT.COM"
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

# freedos_read_back WORK DRIVE
freedos_read_back() {
  work=$1 drive=$2
  find "$drive" -mindepth 1 -delete
  MTOOLS_NO_VFAT=1 mcopy -s -m -n -i "$(freedos_disk "$work/disk.img")" '::/*' "$drive/"
}

if [ "${1:-}" = run ]; then
  shift
  freedos_prepare "$@"
  freedos_boot "$2" "${FREEDOS_SECONDS:-300}"
  freedos_read_back "$2" "$3"
fi
