#include "pack/pack_member.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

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
  std::vector<size_t> told;
  ArchiveMember member = PackMemberSmallest("A", {}, runs, all, [&](size_t done) {
    told.push_back(done);
  });
  EXPECT_EQ(member.header.method, 3);
  EXPECT_EQ(member.packed, run->Encode(runs));
  EXPECT_EQ(member.header.crc, ArchiveCrc(runs));
  // Each encoder's share of the progress in turn, up to the whole contents.
  EXPECT_EQ(told, (std::vector<size_t>{100, 200, 300}));

  // Nothing packs "abc" smaller, and the run encoder's output is as long: stored wins the tie.
  std::vector<uint8_t> plain = {'a', 'b', 'c'};
  ASSERT_EQ(run->Encode(plain).size(), plain.size());
  EXPECT_EQ(PackMemberSmallest("A", {}, plain, all).header.method, 2);
}

std::vector<uint8_t> Text(size_t size) {
  static const char* const kWords[] = {"member ", "window ", "the ", "of ", "archive ", "\r\n"};
  std::mt19937 random(3);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  return {text.begin(), text.begin() + static_cast<ptrdiff_t>(size)};
}

TEST(LikelyWinners, KeepsTheMethodsThatCanPackSmallestAndStored) {
  std::vector<std::unique_ptr<Encoder>> owned;
  std::vector<const Encoder*> all;
  for (uint8_t method : {2, 3, 8, 9, 10, 11}) {
    owned.push_back(MakeEncoder(method));
    all.push_back(owned.back().get());
  }
  auto methodsOf = [](const std::vector<const Encoder*>& encoders) {
    std::vector<uint8_t> methods;
    for (const Encoder* encoder : encoders) methods.push_back(encoder->Method());
    return methods;
  };
  // Small contents are packed by every method.
  EXPECT_EQ(methodsOf(LikelyWinners(Text(1000), all, kDefaultLevel)).size(), all.size());

  // On larger contents the method that packs them smallest in full is kept, and others are not.
  const std::vector<uint8_t> text = Text(2 << 20);
  std::vector<uint8_t> runs;  // text with every byte repeated 1 to 64 times
  for (size_t i = 0; runs.size() < (2 << 20); ++i) runs.insert(runs.end(), 1 + (text[i] & 63), text[i]);
  for (const auto& contents : {text, runs}) {
    const std::vector<uint8_t> kept = methodsOf(LikelyWinners(contents, all, kDefaultLevel));
    const uint8_t winner = PackMemberSmallest("A", {}, contents, all).header.method;
    EXPECT_EQ(kept.front(), 2);
    EXPECT_NE(std::find(kept.begin(), kept.end(), winner), kept.end());
    EXPECT_LT(kept.size(), all.size());
  }
}

}  // namespace
}  // namespace sfx
