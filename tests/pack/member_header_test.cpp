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

// The stub's validity test has its own table; here only what acceptance adds to it: the end marker,
// valid as a header, is no member.
TEST(MemberFields, AcceptsValidHeadersButNotTheEndMarker) {
  EXPECT_TRUE(IsAcceptedMember(MemberFields{2, "A", 0, 0, 0, 0, 0}));
  EXPECT_FALSE(IsAcceptedMember(MemberFields{kEndMethod, "A", 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace sfx
