// KEEPMEM.COM, a test helper for DOSBox: stays resident with all of the memory DOS gave it but the
// last 60 KB, so that the next program finds only those 60 KB free.
  .code16
  .text
  .globl _start
_start:
  // Offset 2 of the program segment prefix: the segment just past the program's memory.
  mov 2, %dx
  mov %cs, %ax
  sub %ax, %dx
  sub $60 * 64, %dx
  mov $0x3100, %ax
  int $0x21

  .section .note.GNU-stack, "", @progbits
