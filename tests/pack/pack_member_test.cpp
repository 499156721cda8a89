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

TEST(PackMemberSmallest, KeepsTheSmallestPackingAndTheEarlierOneOnATie) {
  auto stored = MakeEncoder(2);
  auto run = MakeEncoder(3);
  auto lzw = MakeEncoder(9);
  const Encoder* all[] = {stored.get(), run.get(), lzw.get()};
  std::vector<uint8_t> runs(300, 'x');
  std::vector<const Encoder*> tried;
  ArchiveMember member = PackMemberSmallest("A", {}, runs, all, [&](const Encoder& encoder) {
    tried.push_back(&encoder);
  });
  EXPECT_EQ(member.header.method, 3);
  EXPECT_EQ(member.packed, run->Encode(runs));
  EXPECT_EQ(member.header.crc, ArchiveCrc(runs));
  EXPECT_EQ(tried, std::vector<const Encoder*>(std::begin(all), std::end(all)));

  // Nothing packs "abc" smaller, and the run encoder's output is as long: stored wins the tie.
  std::vector<uint8_t> plain = {'a', 'b', 'c'};
  ASSERT_EQ(run->Encode(plain).size(), plain.size());
  EXPECT_EQ(PackMemberSmallest("A", {}, plain, all).header.method, 2);
}

}  // namespace
}  // namespace sfx
