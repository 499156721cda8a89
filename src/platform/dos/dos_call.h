// INT 21h from C++: the registers of one call, loaded and stored back by DosCall (start.S).
#pragma once

#include <cstdint>

namespace sfx {

struct DosRegisters {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  uint16_t ds = 0;
  uint16_t es = 0;
  uint16_t flags = 0;

  bool Carry() const { return (flags & 1) != 0; }
};

}  // namespace sfx

// Both take their arguments from the stack, whatever the build's convention for C++ calls.
extern "C" {
// Every field in; every field out, the flags after the call included.
__attribute__((regparm(0))) void DosCall(sfx::DosRegisters* registers);
// Copies count bytes from segment:offset, memory outside the program's own addressing, to destination.
__attribute__((regparm(0))) void CopyFromFar(void* destination, uint16_t segment, uint16_t offset, uint16_t count);
}
