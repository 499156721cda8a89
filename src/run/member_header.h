// The 29-byte member header, held in memory in exactly its on-disk layout (little-endian, unaligned).
#pragma once

#include <cstdint>

namespace sfx {

inline constexpr uint8_t kHeaderMarker = 0x1A;
inline constexpr uint16_t kMemberHeaderSize = 29;
inline constexpr uint16_t kStoredNameSize = 13;
// The header's bytes behind its marker: what the first pass skips with the packed data.
inline constexpr uint16_t kHeaderBytesAfterMarker = kMemberHeaderSize - 1;

struct MemberHeader {
  uint8_t bytes[kMemberHeaderSize];

  uint8_t& marker() { return bytes[0]; }
  uint8_t method() const { return bytes[1]; }
  uint8_t* name() { return bytes + 2; }
  uint32_t packedSize() const { return Read32(15); }
  void setPackedSize(uint32_t size) { Write32(15, size); }
  uint16_t date() const { return Read16(19); }
  uint16_t time() const { return Read16(21); }
  uint16_t crc() const { return Read16(23); }
  uint32_t expandedSize() const { return Read32(25); }

 private:
  uint16_t Read16(int at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
  uint32_t Read32(int at) const { return Read16(at) | uint32_t{Read16(at + 2)} << 16; }
  void Write32(int at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }
};

}  // namespace sfx
