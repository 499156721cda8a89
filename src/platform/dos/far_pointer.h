// The one place where the program's addresses meet DOS's. The program runs in two segments: the code
// in the program segment prefix's own (CS), everything else in one 64 KB data segment (DS = ES = SS),
// where a pointer is an offset. DOS takes and gives addresses as segment:offset; what lies outside
// the data segment (the prefix, the environment, DOS's own areas) is reached by far copies only.
#pragma once

#include <cstdint>

namespace sfx {

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

// The program segment prefix's segment, which is the code's.
inline uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

inline uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

// A pointer of the program, which lies in the data segment.
inline FarPointer ToFar(const void* near) {
  return {DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(near))};
}

// The pointer of the data segment's segment:offset.
inline uint8_t* ToNear(uint16_t segment, uint16_t offset) {
  const uint32_t paragraphs = static_cast<uint16_t>(segment - DataSegment());
  return reinterpret_cast<uint8_t*>(uintptr_t{(paragraphs << 4) + offset});
}

// A far address that the program only hands back to DOS, held in a pointer as the processor holds
// one, segment above offset. No pointer of the data segment reaches 10000h, so the two never meet.
inline uint8_t* HeldFar(uint16_t segment, uint16_t offset) {
  return reinterpret_cast<uint8_t*>(uintptr_t{(uint32_t{segment} << 16) | offset});
}

// A pointer of the program or one that HeldFar made.
inline FarPointer FarOf(const void* pointer) {
  const uint32_t value = reinterpret_cast<uintptr_t>(pointer);
  if (value >> 16 == 0) return ToFar(pointer);
  return {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value)};
}

}  // namespace sfx
