// The one place where flat addresses meet segments. The program runs with CS = DS = ES = SS = the
// segment of its program segment prefix and uses 32-bit offsets from it: a flat address is an offset
// from that segment's base. DOS takes addresses as segment:offset with a 16-bit offset.
#pragma once

#include <cstdint>

namespace sfx {

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// The program segment prefix's segment, the base of every flat address.
inline uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// The segment:offset of a flat address, with the offset below 16, so that a buffer of up to
// 65520 bytes lies within the one segment.
inline FarPointer ToFar(const void* flat) {
  const uint32_t address = reinterpret_cast<uintptr_t>(flat);
  return {static_cast<uint16_t>(ProgramSegment() + (address >> 4)), static_cast<uint16_t>(address & 15)};
}

// The flat address of segment:offset; the segment lies at or above the program's own.
inline uint8_t* ToFlat(uint16_t segment, uint16_t offset) {
  const uint32_t paragraphs = static_cast<uint16_t>(segment - ProgramSegment());
  return reinterpret_cast<uint8_t*>(uintptr_t{(paragraphs << 4) + offset});
}

// The program segment prefix itself, at flat address 0.
inline uint8_t* ProgramSegmentPrefix(uint16_t offset) { return reinterpret_cast<uint8_t*>(uintptr_t{offset}); }

}  // namespace sfx
