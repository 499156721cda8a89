// BREAKW.COM, a test helper for DOSBox, which never raises Ctrl-C itself: stays resident and raises
// INT 23h, as DOS does when it sees Ctrl-C, at every write (INT 21h function 40h) to a handle above
// 4, that is to a file the running program made, before the write takes place.
  .code16
  .text
  .globl _start
_start:
  jmp install
previous_vector:
  .word 0, 0
dos_hook:
  cmp $0x40, %ah
  jne chain
  cmp $5, %bx
  jb chain
  int $0x23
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
