// The program's first instructions under DOS. DOS enters with DS = ES = the program segment prefix
// and CS = the segment behind it; the image is linked as if it began at offset 100h of the prefix's
// segment, so CS, DS, ES and SS are all set to that one segment and every address is a flat offset
// from it. The processor check runs first, in 8086 code; only then do 32-bit instructions follow.

  .code16
  .section .text.entry, "ax"
  .globl _start
_start:
  push %ds
  mov $in_own_segment, %ax
  push %ax
  lret
in_own_segment:
  mov %ds, %ax
  cli
  mov %ax, %ss
  mov $_stack_top, %sp
  sti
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

  // On a 386 under DOS, protection enabled means virtual-8086 mode: a memory manager runs DOS as a
  // task, and the segment limits cannot be raised.
  smsw %ax
  test $1, %al
  jnz needs_real_mode

  movl $_stack_top, %esp
  call raise_segment_limits

  xorl %eax, %eax
  movl $_bss_start, %edi
  movl $_bss_end, %ecx
  subl %edi, %ecx
  rep stosb %al, %es:(%edi)

  calll DosMain

needs_386:
  mov $needs_386_text, %si
  jmp refuse
needs_real_mode:
  mov $needs_real_mode_text, %si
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

// The code reaches its memory blocks as 32-bit offsets from DS and ES, beyond the 64 KB that real mode
// allows: a moment in protected mode loads DS, ES and SS with descriptors of 4 GB limit, and back in
// real mode the segment registers get their values again while the processor keeps the limits.
// SS keeps 16-bit stack operations (the descriptor's big bit is clear).
raise_segment_limits:
  pushfl
  cli
  mov %ds, %dx
  xorl %eax, %eax
  mov %dx, %ax
  shll $4, %eax
  addl $flat_descriptors, %eax
  movl %eax, descriptor_table_base
  lgdtl descriptor_table
  movl %cr0, %eax
  orb $1, %al
  movl %eax, %cr0
  jmp 1f
1:
  mov $8, %bx
  mov %bx, %ds
  mov %bx, %es
  mov %bx, %ss
  andb $0xFE, %al
  movl %eax, %cr0
  jmp 2f
2:
  mov %dx, %ds
  mov %dx, %es
  mov %dx, %ss
  popfl
  ret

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
  // Code that DOS runs on the program's behalf (a disk cache moving data through extended memory)
  // may leave the segment limits at 64 KB again.
  call raise_segment_limits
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
// them. The handler ends the program and never returns.
  .globl ControlBreakEntry
ControlBreakEntry:
  mov %cs, %ax
  mov %ax, %ds
  mov %ax, %es
  movzwl %sp, %esp
  cld
  calll DosControlBreak

// INT 6, invalid opcode. The compiler emits BSWAP for byte swaps, an instruction of the 486 that a
// 386 refuses: the handler swaps the bytes of the instruction's register itself and resumes behind
// it. Any other invalid opcode goes to the handler that was there before (PreviousInvalidOpcode).
// On the stack: the saved DS, then PUSHAL's EDI ... EAX (EAX at +28), then IP, CS and FLAGS.
  .globl InvalidOpcodeEntry
InvalidOpcodeEntry:
  pushal
  push %ds
  mov %sp, %bp
  lds 34(%bp), %si
  cmpw $0x0F66, (%si)
  jne not_bswap
  movzbw 2(%si), %bx
  sub $0xC8, %bx
  cmp $7, %bx
  ja not_bswap
  neg %bx
  add $7, %bx
  shl $2, %bx
  add %bp, %bx
  movl %ss:2(%bx), %eax
  xchg %ah, %al
  roll $16, %eax
  xchg %ah, %al
  movl %eax, %ss:2(%bx)
  addw $3, 34(%bp)
  pop %ds
  popal
  iret
not_bswap:
  pop %ds
  popal
  ljmp *%cs:PreviousInvalidOpcode

  .section .rodata
needs_386_text:
  .asciz "This program needs an 80386 or later.\r\n"
needs_real_mode_text:
  .asciz "This program needs real mode: start DOS without a memory manager.\r\n"

  .data
  .globl PreviousInvalidOpcode
PreviousInvalidOpcode:
  .word 0, 0
  .balign 8
flat_descriptors:
  .quad 0
  .quad 0x008F92000000FFFF
descriptor_table:
  .word 15
descriptor_table_base:
  .long 0

  .section .note.GNU-stack, "", @progbits
