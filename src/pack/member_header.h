// The fields of the 29-byte header in front of every member's packed data, for writing and reading
// archives; the stub's own header test judges them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "archive/member_header.h"

namespace sfx {

inline constexpr uint8_t kEndMethod = 0;  // 1Ah 00h ends the members
inline constexpr uint32_t kMaxPackedSize = 0x7FFFFFFF;

struct MemberFields {
  uint8_t method = 0;
  std::string name;  // code page 437 bytes, at most 12
  uint32_t packedSize = 0;
  uint16_t date = 0;  // DOS date and time of the member's file
  uint16_t time = 0;
  uint16_t crc = 0;
  uint32_t expandedSize = 0;

  bool operator==(const MemberFields&) const = default;
};

std::array<uint8_t, kMemberHeaderSize> EncodeMemberHeader(const MemberFields& header);

// The fields of a full header, whatever they hold; the marker is the caller's to check.
MemberFields DecodeMemberHeader(std::span<const uint8_t, kMemberHeaderSize> bytes);

// Whether the stub accepts a header with these fields as a member.
bool IsAcceptedMember(const MemberFields& header);

}  // namespace sfx
