// The program's first instructions under DOS. DOS enters with DS = ES = the program segment prefix,
// CS = the segment behind it and SS:SP the stack in the data segment (the MZ header names both). The
// code is linked as if it began at offset 100h of the prefix's segment, so CS becomes that segment;
// DS and ES become the data segment (dos.ld). The processor check runs first, in 8086 code; only then
// do 32-bit instructions follow.

  .code16
  .section .text.entry, "ax"
  .globl _start
_start:
  push %ds
  mov $in_own_segment, %ax
  push %ax
  lret
in_own_segment:
  mov %ss, %ax
  mov %ax, %ds
  mov %ax, %es
  cld

  // An 8086 keeps flag bits 12 to 15 set, a 286 in real mode keeps them clear.
  pushf
  pop %cx
  mov %cx, %ax
  and $0x0FFF, %ax
  push %ax
  popf
  pushf
  pop %ax
  and $0xF000, %ax
  cmp $0xF000, %ax
  je needs_386
  mov %cx, %ax
  or $0xF000, %ax
  push %ax
  popf
  pushf
  pop %ax
  push %cx
  popf
  test $0xF000, %ax
  jz needs_386

  // The upper half of ESP stays zero: the compiler's code addresses the stack through all of ESP.
  movl $_stack_top, %esp
  xorl %eax, %eax
  movl $_bss_start, %edi
  movl $_bss_end, %ecx
  subl %edi, %ecx
  rep stosb %al, %es:(%edi)

  calll DosMain

needs_386:
  mov $needs_386_text, %si
refuse:
  lodsb
  test %al, %al
  jz refused
  mov %al, %dl
  mov $0x02, %ah
  int $0x21
  jmp refuse
refused:
  mov $0x4C02, %ax
  int $0x21

// DosCall(DosRegisters* registers): INT 21h with the registers loaded from the structure and stored
// back, flags included. The structure is addressed through EBP, that is through SS, which stays the
// program's segment while DS and ES hold the call's segments.
  .text
  .globl DosCall
DosCall:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 20(%esp), %ebp
  movw 14(%ebp), %es
  movw 0(%ebp), %ax
  movw 2(%ebp), %bx
  movw 4(%ebp), %cx
  movw 6(%ebp), %dx
  movw 8(%ebp), %si
  movw 10(%ebp), %di
  movw 12(%ebp), %ds
  pushl %ebp
  int $0x21
  popl %ebp
  pushfw
  popw 16(%ebp)
  movw %ax, 0(%ebp)
  movw %bx, 2(%ebp)
  movw %cx, 4(%ebp)
  movw %dx, 6(%ebp)
  movw %si, 8(%ebp)
  movw %di, 10(%ebp)
  movw %ds, 12(%ebp)
  movw %es, 14(%ebp)
  movw %ss, %ax
  movw %ax, %ds
  movw %ax, %es
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  retl

// CopyFromFar(void* destination, uint16_t segment, uint16_t offset, uint16_t count)
  .globl CopyFromFar
CopyFromFar:
  pushl %esi
  pushl %edi
  movl 12(%esp), %edi
  movw 16(%esp), %ax
  movzwl 20(%esp), %esi
  movzwl 24(%esp), %ecx
  pushw %ds
  movw %ax, %ds
  rep movsb (%esi), %es:(%edi)
  popw %ds
  popl %edi
  popl %esi
  retl

// INT 24h, critical error: answer Fail, so that the call that met the error returns it.
  .globl CriticalErrorEntry
CriticalErrorEntry:
  mov $3, %al
  iret

// INT 23h, Ctrl-C: DOS calls it on the program's stack, with DS and ES as the interrupted call had
// them. The data segment lies at a fixed distance from the code's (dos.ld). The handler ends the
// program and never returns.
  .globl ControlBreakEntry
ControlBreakEntry:
  mov %cs, %ax
  add $_data_segment, %ax
  mov %ax, %ds
  mov %ax, %es
  movzwl %sp, %esp
  cld
  calll DosControlBreak

  .section .rodata
needs_386_text:
  .asciz "This program needs an 80386 or later.\r\n"

  .section .note.GNU-stack, "", @progbits
