// FAILW.COM, a test helper for DOSBox, whose drives never raise a critical error: stays resident and,
// at the first write (INT 21h function 40h) of each program to a handle above 4, that is to a file
// the program made, raises INT 24h as DOS does for a disk that fails. When the handler answers Fail
// (AL 3), the write fails as DOS then fails it, with error 83; any other answer lets it go through.
  .code16
  .text
  .globl _start
_start:
  jmp install
previous_vector:
  .word 0, 0
armed:
  .byte 1
dos_hook:
  cmp $0x4C, %ah
  jne 1f
  movb $1, %cs:armed
1:
  cmp $0x40, %ah
  jne chain
  cmp $5, %bx
  jb chain
  cmpb $0, %cs:armed
  je chain
  movb $0, %cs:armed
  push %ax
  push %di
  // A write fault (AH 1: write, bit 7 clear: a disk), drive A, DI 0Ah: write fault.
  mov $0x0100, %ax
  mov $0x000A, %di
  int $0x24
  cmp $3, %al
  pop %di
  pop %ax
  jne chain
  push %bp
  mov %sp, %bp
  orw $1, 6(%bp)
  pop %bp
  mov $83, %ax
  iret
chain:
  ljmp *%cs:previous_vector
install:
  mov $0x3521, %ax
  int $0x21
  mov %bx, previous_vector
  mov %es, previous_vector+2
  mov $0x2521, %ax
  mov $dos_hook, %dx
  int $0x21
  // Keep the program segment prefix and the hook, in paragraphs.
  mov $install + 15, %dx
  mov $4, %cl
  shr %cl, %dx
  mov $0x3100, %ax
  int $0x21

  .section .note.GNU-stack, "", @progbits
