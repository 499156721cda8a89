// Interrupt vectors the program points at its own entries in start.S, all in its code segment.
#pragma once

#include <cstdint>

#include "platform/dos/dos_call.h"
#include "platform/dos/far_pointer.h"

extern "C" {
void ControlBreakEntry();
void CriticalErrorEntry();
}

namespace sfx {

// 25h: the vector to entry. A function's address is its offset in the code segment.
inline void SetInterruptVector(uint8_t vector, void (*entry)()) {
  DosRegisters r;
  r.ax = static_cast<uint16_t>(0x2500 | vector);
  r.ds = ProgramSegment();
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry));
  DosCall(&r);
}

}  // namespace sfx
