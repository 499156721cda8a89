#!/bin/sh
# The linked DOS image runs in virtual-8086 mode too: its code holds no privileged or I/O instruction
# (a memory manager traps them), no limit switch (LGDT and moves to control registers) and no BSWAP,
# which a 386 lacks and whose invalid-opcode fault a memory manager need not pass to the program. The
# check is first shown to find each of those instructions, and to pass ordinary ones, in a sample.
# usage: image_instructions_test.sh IMAGE_ELF
set -eu
image=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The instructions objdump shows for 16-bit code that the image may not hold, one a line.
forbidden() {
  objdump -d -M i8086 "$1" | awk -F'\t' 'NF >= 3 { print $3 }' |
    grep -E '^(lgdt|lidt|lldt|ltr|lmsw|clts|hlt|in|ins|out|outs|bswap|invd|wbinvd|rdmsr|wrmsr)[bwl]?[[:space:]]|^(clts|hlt|invd|wbinvd|rdmsr|wrmsr)$|^mov[lw]?[[:space:]].*%(cr|db|dr|tr)[0-9]' || true
}

cat > "$work/sample.S" <<'SAMPLE'
  .code16
  lgdtl 0x10
  lidt 0x10
  lldt %ax
  ltr %ax
  lmsw %ax
  clts
  movl %cr0, %eax
  movl %eax, %cr0
  movl %dr7, %eax
  hlt
  in $0x60, %al
  inw %dx, %ax
  out %al, $0x80
  outb %al, %dx
  insb
  outsw
  bswap %edx
  invd
  wbinvd
  rdmsr
  wrmsr
SAMPLE
as --32 -o "$work/forbidden.o" "$work/sample.S"
found=$(forbidden "$work/forbidden.o" | wc -l)
[ "$found" -eq 21 ] || { echo "the check finds $found of the 21 forbidden instructions"; forbidden "$work/forbidden.o"; exit 1; }
cat > "$work/sample.S" <<'SAMPLE'
  .code16
  int $0x21
  iret
  lret
  movl %eax, %ebx
  movw %cs, %ax
  movw %ax, %ds
  movl %cs:4, %eax
  incw %si
  rep movsb (%esi), %es:(%edi)
  lodsb
  lds 4(%bp), %si
  lea 4(%ebx), %eax
  shldl $8, %eax, %edx
SAMPLE
as --32 -o "$work/allowed.o" "$work/sample.S"
[ -z "$(forbidden "$work/allowed.o")" ] || { echo "the check refuses: $(forbidden "$work/allowed.o")"; exit 1; }

[ -s "$image" ] || { echo "$image: no image"; exit 1; }
[ "$(objdump -d -M i8086 "$image" | grep -c '^ *[0-9a-f]*:')" -gt 1000 ] || { echo "$image: no code disassembled"; exit 1; }
left=$(forbidden "$image")
[ -z "$left" ] || { echo "$image holds:"; echo "$left"; exit 1; }
