/*
 * Moves a member header's fields to and from fixed offsets in its 29 bytes, and tests fields by
 * encoding them for IsValidHeader.
 */
#include "pack/member_header.h"

#include <algorithm>
#include <cstring>

#include "pack/little_endian.h"

namespace sfx {

std::array<uint8_t, kMemberHeaderSize> EncodeMemberHeader(const MemberFields& header) {
  // Zero filling pads the name and leaves a NUL behind even the longest one.
  std::array<uint8_t, kMemberHeaderSize> bytes{};
  bytes[0] = kHeaderMarker;
  bytes[1] = header.method;
  std::memcpy(&bytes[2], header.name.data(), std::min<size_t>(header.name.size(), kStoredNameSize - 1));
  PutU32(&bytes[15], header.packedSize);
  PutU16(&bytes[19], header.date);
  PutU16(&bytes[21], header.time);
  PutU16(&bytes[23], header.crc);
  PutU32(&bytes[25], header.expandedSize);
  return bytes;
}

MemberFields DecodeMemberHeader(std::span<const uint8_t, kMemberHeaderSize> bytes) {
  MemberFields header;
  header.method = bytes[1];
  const char* name = reinterpret_cast<const char*>(&bytes[2]);
  // The bound matters for damaged headers, whose name field may hold no NUL.
  header.name.assign(name, strnlen(name, kStoredNameSize));
  header.packedSize = GetU32(&bytes[15]);
  header.date = GetU16(&bytes[19]);
  header.time = GetU16(&bytes[21]);
  header.crc = GetU16(&bytes[23]);
  header.expandedSize = GetU32(&bytes[25]);
  return header;
}

bool IsAcceptedMember(const MemberFields& header) {
  MemberHeader encoded;
  const auto bytes = EncodeMemberHeader(header);
  std::copy(bytes.begin(), bytes.end(), encoded.bytes);
  // The end marker shares the first byte with member headers, so its method is excluded
  // explicitly.
  return header.method != kEndMethod && IsValidHeader(encoded);
}

}  // namespace sfx
