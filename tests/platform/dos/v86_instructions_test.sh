#!/bin/sh
# The DOS stub runs in virtual-8086 mode under a memory manager or a Windows DOS box, where
# privileged instructions trap and segment limits stay at 64 KB: its linked image holds no
# privileged instruction (no descriptor table load, no control register move, so no limit switch;
# no HLT, no port I/O) and no BSWAP, whose invalid-opcode fault on a 386 need not reach the program
# there. The image is marked i386, but its code is 16-bit.
# usage: v86_instructions_test.sh STUB_ELF
#        v86_instructions_test.sh --self-test ASSEMBLER   (the check finds each such instruction)
set -eu
forbidden='(lgdt|lidt|lldt|ltr|lmsw|clts|hlt|invd|wbinvd|rdmsr|wrmsr|bswap|in|out|ins|outs)[bwlq]?'

check() {
  found=$(objdump -d -M i8086 "$1" | grep -E "^ +[0-9a-f]+:" |
    grep -E "	($forbidden)( |$)|%[cdt]r[0-9]" || true)
  [ -z "$found" ] && return 0
  echo "$1 holds instructions a virtual-8086 monitor traps or that a 386 lacks:"
  echo "$found"
  return 1
}

if [ "$1" = --self-test ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  failed=0
  for instruction in 'lgdtl (%bx)' 'lidtw (%bx)' 'lmsw %ax' 'mov %cr0, %eax' 'mov %eax, %cr0' hlt \
      'in $0x60, %al' 'out %al, %dx' 'bswap %edx'; do
    printf '.code16\nnop\n%s\nnop\n' "$instruction" > "$work/one.S"
    "$2" --target=i386-unknown-none -m16 -c "$work/one.S" -o "$work/one.o"
    if check "$work/one.o" >/dev/null; then echo "not found: $instruction"; failed=1; fi
  done
  printf '.code16\nmov %%ax, %%bx\nint $0x21\nsmsw %%ax\nmovl (%%bx), %%eax\ncli\nsti\n' > "$work/allowed.S"
  "$2" --target=i386-unknown-none -m16 -c "$work/allowed.S" -o "$work/allowed.o"
  check "$work/allowed.o" || failed=1
  exit $failed
fi
check "$1"
