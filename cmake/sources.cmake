# Every source the builds (Linux: the top-level tree; DOS: cmake/dos; Windows: cmake/windows;
# WebAssembly: cmake/web) compile, named once here by folder; each tree takes the lists it needs.
#   SFX_PORTABLE_SOURCES     the stub's core, the same on every system
#   SFX_FAST_LOOP_SOURCES    the decoders' and the CRC's wide loops (the hosts' stubs, sfxtool)
#   SFX_SMALL_LOOP_SOURCES   their small loops (the DOS stub, or a host built without the fast ones)
#   SFX_HOST_CORE_SOURCES    what the hosts' core adds: the model of conventional memory, which the
#                            DOS stub takes from DOS itself
#   SFX_HOST_SHARED_SOURCES  what the Linux and the Windows layers share
#   SFX_<SYSTEM>_LAYER_SOURCES, SFX_<SYSTEM>_ENTRY_SOURCES  one system's DOS services and its entry
#   SFX_FAKE_SOURCES         the fake DOS the tests and fuzzers run the core on
#   SFX_PACK_SOURCES, SFX_TOOL_SOURCES, SFX_TOOL_<SYSTEM>_SOURCES  the packing side and sfxtool
#                            (the web's: what it has of its own beside the POSIX side)
get_filename_component(SFX_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

macro(sfx_sources variable)
  file(GLOB ${variable} CONFIGURE_DEPENDS ${ARGN})
endmacro()

set(src ${SFX_ROOT}/src)
sfx_sources(SFX_PORTABLE_SOURCES ${src}/run/*.cpp ${src}/startup/*.cpp ${src}/console/*.cpp
  ${src}/archive/*.cpp ${src}/extract/*.cpp ${src}/decoders/*.cpp ${src}/platform/device_names.cpp)
sfx_sources(SFX_FAST_LOOP_SOURCES ${src}/decoders/fast/*.cpp ${src}/extract/fast/*.cpp)
sfx_sources(SFX_SMALL_LOOP_SOURCES ${src}/decoders/small/*.cpp ${src}/extract/small/*.cpp)
sfx_sources(SFX_HOST_CORE_SOURCES ${src}/platform/conventional_memory.cpp)
sfx_sources(SFX_HOST_SHARED_SOURCES ${src}/platform/host_*.cpp)

sfx_sources(SFX_LINUX_LAYER_SOURCES ${src}/platform/linux/host_*.cpp)
# The Linux layer as a WebAssembly module runs on emscripten's POSIX calls, with these in place of
# the Linux layer's files of the same names.
sfx_sources(SFX_WEB_LAYER_SOURCES ${src}/platform/web/*.cpp)
set(SFX_LINUX_ENTRY_SOURCES ${src}/platform/linux/main.cpp)
# The static stub is linked without the C++ runtime and brings the allocation functions it needs.
set(SFX_LINUX_STATIC_ENTRY_SOURCES ${SFX_LINUX_ENTRY_SOURCES} ${src}/platform/linux/static_new.cpp)
set(SFX_WINDOWS_ENTRY_SOURCES ${src}/platform/windows/main.cpp ${src}/platform/windows/static_new.cpp)
sfx_sources(SFX_WINDOWS_LAYER_SOURCES ${src}/platform/windows/*.cpp)
list(REMOVE_ITEM SFX_WINDOWS_LAYER_SOURCES ${SFX_WINDOWS_ENTRY_SOURCES})
# The DOS layer with its real-mode start; its path arithmetic is also tested on the hosts.
sfx_sources(SFX_DOS_LAYER_SOURCES ${src}/platform/dos/*.cpp ${src}/platform/dos/*.S)
set(SFX_DOS_PATH_SOURCES ${src}/platform/dos/qualified_path.cpp)
sfx_sources(SFX_FAKE_SOURCES ${src}/platform/fake/*.cpp)

sfx_sources(SFX_PACK_SOURCES ${src}/pack/*.cpp)
sfx_sources(SFX_TOOL_SOURCES ${SFX_ROOT}/tools/sfxtool/*.cpp)
sfx_sources(SFX_TOOL_POSIX_SOURCES ${SFX_ROOT}/tools/sfxtool/platform/posix/*.cpp)
sfx_sources(SFX_TOOL_WEB_SOURCES ${SFX_ROOT}/tools/sfxtool/platform/web/*.cpp)
sfx_sources(SFX_TOOL_WINDOWS_SOURCES ${SFX_ROOT}/tools/sfxtool/platform/windows/*.cpp)
unset(src)

