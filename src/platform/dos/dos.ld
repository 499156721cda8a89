/* The stub's memory under DOS, as flat offsets from its program segment prefix: the prefix (100h
   bytes, made by DOS), the image that DOS loads (code, constants, data), the stack, then the zeroed
   data, which start.S clears. The code and the stack must lie within the first 64 KB, where 16-bit
   instruction and stack pointers reach. .mzlayout is not loaded: it tells the header writer where the
   program starts and how much memory it needs beyond its image. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 8192;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  _image_end = .;
  .stack (NOLOAD) : ALIGN(16) { . += STACK_SIZE; _stack_top = .; }
  .bss (NOLOAD) : ALIGN(4) { _bss_start = .; *(.bss .bss.*) *(COMMON) _bss_end = .; }
  _memory_end = ALIGN(16);
  ASSERT(_stack_top <= 0x10000, "code and stack must fit in 64 KB")

  .mzlayout 0x100000 : {
    SHORT(_start - 0x100)
    SHORT(_stack_top - 0x100)
    SHORT((_memory_end - _image_end + 15) / 16)
  }

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
