# Cross-compiles for 64-bit Windows with Debian's mingw-w64, the posix threads flavour (the win32
# flavour has no std::thread). Everything is linked statically, so that the programs need only the
# DLLs that every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
find_program(SFX_MINGW_CC x86_64-w64-mingw32-gcc-posix REQUIRED)
find_program(SFX_MINGW_CXX x86_64-w64-mingw32-g++-posix REQUIRED)
find_program(SFX_MINGW_RC x86_64-w64-mingw32-windres REQUIRED)
set(CMAKE_C_COMPILER ${SFX_MINGW_CC})
set(CMAKE_CXX_COMPILER ${SFX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${SFX_MINGW_RC})
# Libraries and headers for Windows come from the compiler's own tree: the folder above the one
# that holds its Windows libraries.
execute_process(COMMAND ${SFX_MINGW_CXX} -print-file-name=libkernel32.a OUTPUT_VARIABLE SFX_MINGW_KERNEL32
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(SFX_MINGW_LIB_DIR ${SFX_MINGW_KERNEL32} DIRECTORY)
get_filename_component(CMAKE_FIND_ROOT_PATH ${SFX_MINGW_LIB_DIR}/.. ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
