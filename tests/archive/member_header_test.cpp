#include "archive/member_header.h"

#include <gtest/gtest.h>

#include "support/archive_builder.h"

namespace sfx {
namespace {

MemberHeader HeaderFrom(const std::vector<uint8_t>& bytes) {
  MemberHeader header;
  ResetHeader(header);
  std::copy(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), kMemberHeaderSize), header.bytes);
  return header;
}

std::vector<uint8_t> HeaderWith(uint8_t method, uint32_t packed, uint32_t expanded) {
  test::TestMember member;
  member.method = method;
  std::vector<uint8_t> bytes = test::MemberHeaderBytes(member);
  for (int i = 0; i < 4; ++i) {
    bytes[15 + i] = static_cast<uint8_t>(packed >> (8 * i));
    bytes[25 + i] = static_cast<uint8_t>(expanded >> (8 * i));
  }
  return bytes;
}

TEST(IsValidHeader, JudgesMarkerMethodAndSizes) {
  struct ValidityCase {
    std::vector<uint8_t> bytes;
    bool valid;
    const char* what;
  };
  const ValidityCase cases[] = {
      {HeaderWith(2, 10, 10), true, "stored"},
      {HeaderWith(7, 10, 10), true, "method 7 passes, refused later"},
      {HeaderWith(11, 10, 10), true, "method 11"},
      {HeaderWith(12, 10, 10), false, "method 12"},
      {HeaderWith(0xFF, 10, 10), false, "method FFh"},
      {HeaderWith(2, 0x7FFFFFFF, 10), true, "largest packed size"},
      {HeaderWith(2, 0x80000000, 10), false, "packed size 2^31"},
      {HeaderWith(2, 10, 0x01CAFFFF), true, "largest expanded size"},
      {HeaderWith(2, 10, 0x01CB0000), false, "expanded size too large"},
      {{0x1A, 0x00}, true, "end marker alone"},
      {{0x1A, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF},
       true, "end marker with anything behind"},
      {{0x1B, 0x02}, false, "wrong marker"},
      {{}, false, "nothing read"},
      {{0x1A}, false, "marker only"},
  };
  for (const ValidityCase& c : cases) EXPECT_EQ(IsValidHeader(HeaderFrom(c.bytes)), c.valid) << c.what;
}

TEST(IsValidHeader, AHeaderCutShortAnywhereAfterItsMethodIsInvalid) {
  std::vector<uint8_t> full = HeaderWith(2, 5, 5);
  for (size_t length = 2; length < kMemberHeaderSize; ++length) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + length);
    EXPECT_FALSE(IsValidHeader(HeaderFrom(cut))) << length;
  }
  EXPECT_TRUE(IsValidHeader(HeaderFrom(full)));
}

}  // namespace
}  // namespace sfx
