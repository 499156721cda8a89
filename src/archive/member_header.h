// The validity test a member header must pass before the walk trusts its fields.
#pragma once

#include "run/member_header.h"

namespace sfx {

inline constexpr uint32_t kMaxExpandedSize = 0x01CAFFFF;

// Fills the header so that every byte a short read leaves untouched fails the validity test: marker 0,
// all the rest FFh.
void ResetHeader(MemberHeader& header);

// Marker 1Ah, a method of 11 or less, and for members other than the end marker a packed size below
// 2^31 and an expanded size of at most kMaxExpandedSize.
bool IsValidHeader(const MemberHeader& header);

}  // namespace sfx
