// The 8-byte header of an extended record behind the end marker: marker FEh, type, member index, data
// length, little-endian.
#pragma once

#include <cstdint>

namespace sfx {

inline constexpr uint8_t kRecordMarker = 0xFE;
inline constexpr uint8_t kRecordTypeEnd = 0;
inline constexpr uint8_t kRecordTypeComment = 1;
inline constexpr uint16_t kExtRecordHeaderSize = 8;

struct ExtRecordHeader {
  uint8_t bytes[kExtRecordHeaderSize];

  uint8_t marker() const { return bytes[0]; }
  uint8_t type() const { return bytes[1]; }
  uint16_t memberIndex() const { return static_cast<uint16_t>(bytes[2] | bytes[3] << 8); }
  uint32_t length() const {
    return uint32_t{bytes[4]} | uint32_t{bytes[5]} << 8 | uint32_t{bytes[6]} << 16 |
           uint32_t{bytes[7]} << 24;
  }
};

}  // namespace sfx
