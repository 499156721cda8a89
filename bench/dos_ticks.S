// TICKS.COM, for the DOS speed benchmark: prints the BIOS tick count (INT 1Ah, 18.2 a second since
// midnight) as eight hexadecimal digits and a line end.
  .code16
  .text
  .globl _start
_start:
  xor %ah, %ah
  int $0x1A
  mov %dx, %bx
  mov %cx, %ax
  call print_word
  mov %bx, %ax
  call print_word
  mov $0x0D, %dl
  call print_char
  mov $0x0A, %dl
  call print_char
  mov $0x4C00, %ax
  int $0x21

// The four digits of AX, highest first.
print_word:
  mov $4, %cx
1:
  rol $4, %ax
  mov %al, %dl
  and $0x0F, %dl
  add $'0', %dl
  cmp $'9', %dl
  jbe 2f
  add $'A' - '9' - 1, %dl
2:
  push %ax
  call print_char
  pop %ax
  loop 1b
  ret

print_char:
  push %ax
  mov $0x02, %ah
  int $0x21
  pop %ax
  ret

  .section .note.GNU-stack, "", @progbits
