/*
 * Checks the 29-byte member header in both directions, and the test that decides whether its
 * fields can belong to a member.
 */
#include "pack/member_header.h"

#include <gtest/gtest.h>

namespace sfx {
namespace {

TEST(MemberFields, EncodesEveryFieldLittleEndianAtItsOffset) {
  // No two bytes of the five number fields after the name are alike, so a swapped or shifted field
  // cannot pass: 0x04030201 must come out as 01 02 03 04.
  MemberFields header{9, "README.TXT", 0x04030201, 0x0605, 0x0807, 0x0A09, 0x0E0D0C0B};
  std::array<uint8_t, kMemberHeaderSize> expected = {
      0x1A, 9, 'R', 'E', 'A', 'D', 'M', 'E', '.', 'T', 'X', 'T', 0,    0,    0,
      0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
  EXPECT_EQ(EncodeMemberHeader(header), expected);
  EXPECT_EQ(DecodeMemberHeader(expected), header);
}

TEST(MemberFields, AcceptsWhatTheStubAcceptsAsAMember) {
  struct Case {
    uint8_t method;
    uint32_t packedSize;
    uint32_t expandedSize;
    bool accepted;
  };
  // The upper limits are tried on both sides: method 11 and 12, a packed size without and with its
  // top bit, an expanded size of 0x01CAFFFF and one more.
  const Case cases[] = {
      {2, 0, 0, true},
      {0, 0, 0, false},  // the end marker is no member
      {7, 0, 0, true},   // refused later, at extraction
      {11, 0, 0, true},
      {12, 0, 0, false},
      {2, 0x7FFFFFFF, 0, true},
      {2, 0x80000000, 0, false},
      {2, 0, 0x01CAFFFF, true},
      {2, 0, 0x01CB0000, false},
  };
  for (const Case& c : cases) {
    MemberFields header{c.method, "A", c.packedSize, 0, 0, 0, c.expandedSize};
    EXPECT_EQ(IsAcceptedMember(header), c.accepted)
        << "method " << int{c.method} << " packed " << c.packedSize << " expanded "
        << c.expandedSize;
  }
}

}  // namespace
}  // namespace sfx
