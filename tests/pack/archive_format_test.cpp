#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pack/archive_reader.h"
#include "pack/archive_writer.h"
#include "pack/pack_error.h"
#include "support/byte_images.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

ArchiveMember Stored(const std::string& name, const Bytes& data,
                     std::optional<std::string> comment = std::nullopt) {
  MemberFields header{2, name, static_cast<uint32_t>(data.size()), 0x5264, 0x30C3, 0x1234,
                      static_cast<uint32_t>(data.size())};
  return {header, data, std::move(comment)};
}

Bytes HeaderBytes(const ArchiveMember& member) {
  auto header = EncodeMemberHeader(member.header);
  return {header.begin(), header.end()};
}

using test::Concat;

Bytes CommentRecord(uint16_t index, const std::string& text) {
  Bytes record = {0xFE, 1, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8),
                  static_cast<uint8_t>(text.size()), 0, 0, 0};
  for (char c : text) record.push_back(static_cast<uint8_t>(c));
  return record;
}

const Bytes kEndMarker = {0x1A, 0x00};
const Bytes kRecordsEnd = {0xFE, 0x00};

TEST(WriteArchive, LaysOutMembersEndMarkerCommentsInIndexOrderAndClosingBytes) {
  ArchiveMember first = Stored("A.TXT", {'h', 'i'}, "one\r\n");
  ArchiveMember second = Stored("B", {});
  ArchiveMember third = Stored("C.BIN", {0x1A, 0x00}, "");
  Archive archive{"all", {first, second, third}};
  Bytes expected = Concat({HeaderBytes(first), {'h', 'i'}, HeaderBytes(second), HeaderBytes(third),
                           {0x1A, 0x00}, kEndMarker, CommentRecord(0, "all"),
                           CommentRecord(1, "one\r\n"), CommentRecord(3, ""), kRecordsEnd});
  EXPECT_EQ(WriteArchive(archive), expected);
}

TEST(WriteArchive, EndsAnArchiveWithoutCommentsWithTheClosingBytesToo) {
  EXPECT_EQ(WriteArchive({}), Concat({kEndMarker, kRecordsEnd}));
}

TEST(WriteArchive, RefusesMembersTheStubWouldNotRead) {
  ArchiveMember sizeMismatch = Stored("A", {1, 2});
  sizeMismatch.header.packedSize = 3;
  ArchiveMember longName = Stored("ABCDEFGH.IJKL", {});
  ArchiveMember noName = Stored("", {});
  ArchiveMember tooLarge = Stored("A", {});
  tooLarge.header.expandedSize = kMaxExpandedSize + 1;
  for (const ArchiveMember& member : {sizeMismatch, longName, noName, tooLarge}) {
    EXPECT_THROW(WriteArchive({std::nullopt, {member}}), PackError) << member.header.name;
  }
}

TEST(WriteArchive, RefusesACommentForAMemberBeyondTheSixteenBitIndex) {
  Archive archive;
  archive.members.assign(65536, Stored("A", {}));
  archive.members.back().comment = "late";
  EXPECT_THROW(WriteArchive(archive), PackError);
  archive.members.back().comment.reset();
  archive.members[65534].comment = "last that fits";
  EXPECT_NO_THROW(WriteArchive(archive));
}

TEST(ReadArchive, GivesBackWhatWasWritten) {
  Archive archive{"about\r\nall",
                  {Stored("A.TXT", {'h', 'i'}, "one"), Stored("B", {0x1A, 0x00, 0xFE}),
                   Stored("C", {}, "")}};
  ArchiveReadResult read = ReadArchive(WriteArchive(archive));
  EXPECT_EQ(read.archive, archive);
  EXPECT_THAT(read.damage, IsEmpty());
}

std::vector<std::string> Names(const Archive& archive) {
  std::vector<std::string> names;
  for (const auto& member : archive.members) names.push_back(member.header.name);
  return names;
}

TEST(ReadArchive, TakesEveryWholeEndingOfTheRecordArea) {
  ArchiveMember member = Stored("A", {'x'});
  Bytes members = Concat({HeaderBytes(member), {'x'}, kEndMarker});
  const Bytes endings[] = {
      {},                                                  // nothing behind the end marker
      kRecordsEnd,                                         // the closing bytes alone
      {0xFE, 0x00, 0, 0, 0, 0, 0, 0},                      // a full record of type 0
      Concat({{0xFE, 7, 0, 0, 2, 0, 0, 0, 'z', 'z'}, kRecordsEnd}),  // another type, passed over
  };
  for (const Bytes& ending : endings) {
    ArchiveReadResult read = ReadArchive(Concat({members, ending}));
    EXPECT_THAT(Names(read.archive), ElementsAre("A"));
    EXPECT_THAT(read.damage, IsEmpty()) << ending.size();
  }
}

struct DamageCase {
  const char* what;
  Bytes bytes;
  std::vector<std::string> names;
  std::string damage;
};

TEST(ReadArchive, ListsWhatCanBeReadAndDescribesTheDamage) {
  ArchiveMember a = Stored("A", {'a', 'a'});
  ArchiveMember b = Stored("B", {'b'});
  Bytes aBytes = Concat({HeaderBytes(a), {'a', 'a'}});
  Bytes bBytes = Concat({HeaderBytes(b), {'b'}});
  Bytes bHeader = HeaderBytes(b);
  Bytes badMethod = bHeader;
  badMethod[1] = 12;
  const DamageCase cases[] = {
      {"empty", {}, {}, "ends at offset 100 without its end marker"},
      {"no end marker", aBytes, {"A"}, "ends at offset 131 without its end marker"},
      {"garbage between members",
       Concat({aBytes, Bytes(10, 0x55), bBytes, kEndMarker}), {"A", "B"},
       "bad member header at offset 131, skipped 10 bytes"},
      {"a marker in the garbage whose header fails",
       Concat({aBytes, {0x00, 0x1A, 0x0C, 0x00}, bBytes, kEndMarker}), {"A", "B"},
       "bad member header at offset 131, skipped 4 bytes"},
      {"method 12", Concat({badMethod, {'b'}, bBytes, kEndMarker}), {"B"},
       "bad member header at offset 100, skipped 30 bytes"},
      {"garbage to the end", Concat({aBytes, Bytes(40, 0x55)}), {"A"},
       "bad member header at offset 131, nothing readable behind it"},
      {"header cut short", Concat({aBytes, Bytes(bHeader.begin(), bHeader.begin() + 20)}),
       {"A"}, "bad member header at offset 131, nothing readable behind it"},
      {"packed data cut short", Concat({HeaderBytes(a), {'a'}}), {"A"},
       "A: packed data cut short, 1 of 2 bytes"},
      {"bad record marker", Concat({aBytes, kEndMarker, {0x55}, CommentRecord(1, "x")}), {"A"},
       "bad extended record at offset 133"},
      {"record header cut short", Concat({aBytes, kEndMarker, {0xFE, 0x01, 0x01}}), {"A"},
       "extended record at offset 133 cut short"},
      {"comment text cut short",
       Concat({aBytes, kEndMarker, Bytes{0xFE, 1, 1, 0, 9, 0, 0, 0, 'x'}}), {"A"},
       "extended record at offset 133 cut short, 1 of 9 bytes"},
      {"comments out of order",
       Concat({aBytes, bBytes, kEndMarker, CommentRecord(2, "b"), CommentRecord(1, "a"),
               kRecordsEnd}),
       {"A", "B"}, "comment for member 1 at offset 172 is out of order"},
      {"comment for a missing member",
       Concat({aBytes, kEndMarker, CommentRecord(5, "e"), kRecordsEnd}), {"A"},
       "comment for member 5 at offset 133, but the archive has 1 members"},
  };
  for (const DamageCase& c : cases) {
    ArchiveReadResult read = ReadArchive(c.bytes, 100);
    EXPECT_EQ(Names(read.archive), c.names) << c.what;
    EXPECT_THAT(read.damage, ElementsAre(HasSubstr(c.damage))) << c.what;
  }
}

TEST(ReadArchive, KeepsTheCommentsBeforeDamageInTheRecords) {
  ArchiveMember a = Stored("A", {});
  ArchiveMember b = Stored("B", {});
  Bytes bytes = Concat({HeaderBytes(a), HeaderBytes(b), kEndMarker, CommentRecord(0, "all"),
                        CommentRecord(2, "b"), CommentRecord(1, "a"), kRecordsEnd});
  ArchiveReadResult read = ReadArchive(bytes);
  EXPECT_EQ(read.archive.comment, "all");
  EXPECT_EQ(read.archive.members[0].comment, std::nullopt);
  EXPECT_EQ(read.archive.members[1].comment, "b");
}

TEST(ReadArchive, MatchesCommentsToTheMembersTheStubReachesAfterDamage) {
  // The damaged stretch hides no member here, so member 2 is still B.
  ArchiveMember a = Stored("A", {});
  ArchiveMember b = Stored("B", {});
  Bytes bytes = Concat({HeaderBytes(a), Bytes(5, 0x00), HeaderBytes(b), kEndMarker,
                        CommentRecord(2, "b"), kRecordsEnd});
  ArchiveReadResult read = ReadArchive(bytes);
  ASSERT_THAT(Names(read.archive), ElementsAre("A", "B"));
  EXPECT_EQ(read.archive.members[1].comment, "b");
}

}  // namespace
}  // namespace sfx
