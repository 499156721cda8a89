/* The stub's memory under DOS, in two segments that every access stays within, as virtual-8086 mode
   demands. The code segment is the program segment prefix's own: the prefix (100h bytes, made by
   DOS), then the code. The data segment begins one paragraph below the constants' load address, so
   that neither segment has anything at offset 0 (a null pointer): the constants and the data that DOS
   loads, then the stack and the zeroed data (start.S clears them); the memory blocks follow up to
   the segment's top paragraph (dos_services.cpp), which stays unused so that no access near a block's
   end can reach past offset FFFFh. Code and data overlap as addresses; the load addresses (AT) keep
   them apart in the file. .mzlayout is not loaded: it tells the header writer where the program
   starts, where its stack is and how much memory it needs beyond its image. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 8192;
WORK_AREA_SIZE = 40224;
SMALLEST_BUFFER = 1024;
DATA_SEGMENT_TOP = 0xFFF0;

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.entry)) *(.text .text.*) }
  _data_load = ALIGN(16);
  /* In paragraphs from the program segment prefix's segment. */
  _data_segment = _data_load / 16 - 1;

  .rodata 0x10 : AT(_data_load) { *(.rodata .rodata.*) }
  .data : AT(_data_load - 0x10 + ADDR(.data)) { *(.data .data.*) }
  _image_end = .;
  .stack (NOLOAD) : ALIGN(16) { . += STACK_SIZE; _stack_top = .; }
  .bss (NOLOAD) : ALIGN(4) { _bss_start = .; *(.bss .bss.*) *(COMMON) _bss_end = .; }
  _data_end = ALIGN(16);
  ASSERT(_data_load <= 0x10000, "the code must fit in its 64 KB segment")
  ASSERT(_data_end + WORK_AREA_SIZE + 2 * SMALLEST_BUFFER <= DATA_SEGMENT_TOP,
         "the data segment must hold the work area and both buffers")

  .mzlayout 0x100000 : {
    SHORT(_start - 0x100)
    SHORT(_data_segment - 0x10)
    SHORT(_stack_top)
    SHORT((_data_end - _image_end + 15) / 16)
  }

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
