// The part of the run decoder that runs while input and room are plentiful: the host build has a
// wide one, a build for a small machine none, and the byte-at-a-time loop does all the work.
#pragma once

#include <cstdint>

namespace sfx {

// Room a step may use: two words of plain bytes; a run takes what it needs.
inline constexpr uint16_t kRunFastRoom = 16;
// Input a step may read: two words of plain bytes, and a marker among them with its count.
inline constexpr uint16_t kRunFastInput = 18;

// Decodes whole steps (plain bytes up to a marker, then the marker with its count) while at least
// kRunFastInput bytes of input and kRunFastRoom bytes of room are left, with no marker pending and
// no run left over; the same bytes are written and taken as the byte-at-a-time loop would, and
// lastByte follows them.
void RunFastLoop(const uint8_t*& input, uint16_t& left, uint8_t*& out, uint16_t& room, uint8_t& lastByte);

}  // namespace sfx
