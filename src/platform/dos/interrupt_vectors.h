// Interrupt vectors the program points at its own entries in start.S, all in its own segment.
#pragma once

#include <cstdint>

#include "platform/dos/dos_call.h"
#include "platform/dos/far_pointer.h"

extern "C" {
void ControlBreakEntry();
void CriticalErrorEntry();
void InvalidOpcodeEntry();
extern uint16_t PreviousInvalidOpcode[2];  // offset, segment: where InvalidOpcodeEntry passes others on
}

namespace sfx {

// 25h: the vector to entry.
inline void SetInterruptVector(uint8_t vector, void (*entry)()) {
  DosRegisters r;
  r.ax = static_cast<uint16_t>(0x2500 | vector);
  r.ds = ProgramSegment();
  r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry));
  DosCall(&r);
}

// 35h, then 25h: the invalid-opcode handler in place, the one before it kept for passing on.
inline void TakeInvalidOpcode() {
  DosRegisters r;
  r.ax = 0x3506;
  DosCall(&r);
  PreviousInvalidOpcode[0] = r.bx;
  PreviousInvalidOpcode[1] = r.es;
  SetInterruptVector(6, InvalidOpcodeEntry);
}

// DOS puts back the Ctrl-C and critical-error vectors when a program ends, but not this one.
inline void GiveBackInvalidOpcode() {
  DosRegisters r;
  r.ax = 0x2506;
  r.ds = PreviousInvalidOpcode[1];
  r.dx = PreviousInvalidOpcode[0];
  DosCall(&r);
}

}  // namespace sfx
