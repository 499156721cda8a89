#include "archive/member_header.h"

namespace sfx {

void ResetHeader(MemberHeader& header) {
  header.bytes[0] = 0;
  for (uint16_t i = 1; i < kMemberHeaderSize; ++i) header.bytes[i] = 0xFF;
}

bool IsValidHeader(const MemberHeader& header) {
  if (header.bytes[0] != kHeaderMarker) return false;
  if (header.method() > 11) return false;
  if (header.method() == 0) return true;
  if (static_cast<int16_t>(header.packedSize() >> 16) < 0) return false;
  if ((header.expandedSize() >> 16) > 0x01CA) return false;
  return true;
}

}  // namespace sfx
