#include "pack/pack_member.h"

#include <gtest/gtest.h>

#include "pack/archive_crc.h"
#include "pack/pack_error.h"

namespace sfx {
namespace {

TEST(PackMember, FillsTheHeaderFromTheContentsAndTheEncoder) {
  std::vector<uint8_t> contents(300, 'x');
  auto encoder = MakeEncoder(3);
  ArchiveMember member = PackMember("A.TXT", {0x1234, 0x5678}, contents, *encoder);
  EXPECT_EQ(member.header.method, 3);
  EXPECT_EQ(member.header.name, "A.TXT");
  EXPECT_EQ(member.packed, encoder->Encode(contents));
  EXPECT_EQ(member.header.packedSize, member.packed.size());
  EXPECT_EQ(member.header.expandedSize, 300u);
  EXPECT_EQ(member.header.crc, ArchiveCrc(contents));
  EXPECT_EQ(member.header.date, 0x1234);
  EXPECT_EQ(member.header.time, 0x5678);
  EXPECT_FALSE(member.comment);
}

TEST(PackMember, RefusesContentsLargerThanAMemberCanHold) {
  auto encoder = MakeEncoder(2);
  std::vector<uint8_t> largest(kMaxExpandedSize);
  EXPECT_EQ(PackMember("BIG", {}, largest, *encoder).header.expandedSize, kMaxExpandedSize);
  largest.push_back(0);
  EXPECT_THROW(PackMember("BIG", {}, largest, *encoder), PackError);
}

}  // namespace
}  // namespace sfx
