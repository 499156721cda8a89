#include "archive/member_header.h"

#include "decoders/method_table.h"

namespace sfx {

void ResetHeader(MemberHeader& header) {
  header.bytes[0] = 0;
  for (uint16_t i = 1; i < kMemberHeaderSize; ++i) header.bytes[i] = 0xFF;
}

bool IsValidHeader(const MemberHeader& header) {
  if (header.bytes[0] != kHeaderMarker) return false;
  if (header.method() > kHighestMethod) return false;
  if (header.method() == 0) return true;
  if (static_cast<int16_t>(header.packedSize() >> 16) < 0) return false;
  if ((header.expandedSize() >> 16) > (kMaxExpandedSize >> 16)) return false;
  return true;
}

}  // namespace sfx
