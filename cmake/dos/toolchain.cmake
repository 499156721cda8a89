# The DOS stub: clang's code for real mode (32-bit instructions in 16-bit segments, a 386 or later),
# freestanding, without a C library, linked by GNU ld with the layer's own linker script.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

find_program(SFX_DOS_CLANG NAMES clang++ clang++-14 REQUIRED)
find_program(SFX_DOS_LD NAMES ld.bfd ld REQUIRED)
find_program(SFX_DOS_OBJCOPY NAMES objcopy REQUIRED)
set(CMAKE_CXX_COMPILER ${SFX_DOS_CLANG})
set(CMAKE_ASM_COMPILER ${SFX_DOS_CLANG})
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
set(CMAKE_LINKER ${SFX_DOS_LD})
set(CMAKE_OBJCOPY ${SFX_DOS_OBJCOPY})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Arguments in registers and no frame pointer keep the stub small; the entries written in assembly
# take theirs from the stack (regparm(0) in dos_call.h).
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-asynchronous-unwind-tables -ffunction-sections -fdata-sections -nostdlib -nostdinc -mregparm=3 -fomit-frame-pointer")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_LINKER> -m elf_i386 <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
