#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "support/console_text.h"
#include "support/stub_run.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::Finished;
using test::StubRun;

TEST(ArchiveWalk, ExtractsEveryMemberWithItsDateAndTime) {
  test::TestMember second;
  second.name = "B.BIN";
  second.packed = second.expanded = Bytes(std::string("\x00\x01\x02", 3));
  second.date = 0x3021;
  second.time = 0x1234;
  StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("hello")).Member(second).EndMarker().bytes());
  EXPECT_EQ(stub.Run(), 0);
  EXPECT_EQ(stub.dos.Console(), Finished("A.TXT") + Finished("B.BIN"));
  EXPECT_EQ(stub.dos.FileBytes("A.TXT"), Bytes("hello"));
  EXPECT_EQ(stub.dos.FileBytes("B.BIN"), second.expanded);
  EXPECT_EQ(stub.dos.FileDate("B.BIN"), 0x3021);
  EXPECT_EQ(stub.dos.FileTime("B.BIN"), 0x1234);
}

TEST(ArchiveWalk, PutsFilesUnderTheNamedDirectory) {
  StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("x")).EndMarker().bytes(), "OUT");
  stub.dos.AddDirectory("OUT");
  EXPECT_EQ(stub.Run(), 0);
  EXPECT_EQ(stub.dos.FileBytes("OUT\\A.TXT"), Bytes("x"));
}

TEST(ArchiveWalk, AMissingDirectoryShowsPerMemberAndFailsTheRun) {
  StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("x")).Stored("B.TXT", Bytes("y")).EndMarker().bytes(),
               "NOWHERE");
  EXPECT_EQ(stub.Run(), 1);
  EXPECT_EQ(stub.dos.Console(), "Could not open NOWHERE\\A.TXT\r\nCould not open NOWHERE\\B.TXT\r\n");
}

TEST(ArchiveWalk, AnArchiveOfOnlyTheEndMarkerTouchesNothing) {
  for (const auto& archive : {ArchiveBuilder().EndMarker().bytes(), ArchiveBuilder().EndMarker().EndRecords().bytes()}) {
    StubRun stub(archive);
    EXPECT_EQ(stub.Run(), 0);
    EXPECT_EQ(stub.dos.Console(), "");
    EXPECT_EQ(stub.dos.FileNames().size(), 1u);  // the own file
  }
}

TEST(ArchiveWalk, DamageBetweenMembersIsReportedOnceInTheMemberLoopAndFailsTheRun) {
  std::vector<uint8_t> garbage(10, 0x55);
  StubRun stub(ArchiveBuilder()
                   .Stored("A.TXT", Bytes("a"))
                   .Raw(garbage)
                   .Stored("B.TXT", Bytes("b"))
                   .EndMarker()
                   .bytes());
  EXPECT_EQ(stub.Run(), 1);
  EXPECT_EQ(stub.dos.Console(), Finished("A.TXT") + "Warning!  Encountered bad archive header!\r\n" +
                                    "Skipped 10 bytes.\r\n" + Finished("B.TXT"));
}

TEST(ArchiveWalk, ACutShortArchiveExtractsWhatCanBeReadAndFailsAtTheTail) {
  std::vector<uint8_t> archive = ArchiveBuilder().Stored("A.TXT", Bytes("a")).Stored("B.TXT", Bytes("bb")).bytes();
  archive.resize(archive.size() - 20);  // B's header cut short
  StubRun stub(archive);
  EXPECT_EQ(stub.Run(), 1);
  // The record stream starts inside the damaged tail, so it warns first; nothing is pending after.
  const std::string warning = "Warning!  Encountered bad archive header!\r\n";
  EXPECT_EQ(stub.dos.Console(), warning + Finished("A.TXT") + warning);
}

TEST(ArchiveWalk, UnderDos2TheOwnFileIsFoundBySelfNameInTheCurrentDirectory) {
  StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("a")).EndMarker().bytes());
  stub.dos.SetVersion(2, 11);
  stub.dos.SetOwnPath("C:\\ELSEWHERE\\OTHER.EXE");
  EXPECT_EQ(stub.Run(), 0);
  EXPECT_EQ(stub.dos.FileBytes("A.TXT"), Bytes("a"));

  StubRun renamed(ArchiveBuilder().EndMarker().bytes());
  renamed.dos.SetVersion(2, 0);
  const char otherName[] = "GONE.EXE";
  std::copy(std::begin(otherName), std::end(otherName), renamed.fields.selfName);
  EXPECT_EQ(renamed.Run(), 1);
  EXPECT_EQ(renamed.dos.Console(), "Could not open GONE.EXE\r\n");
}

TEST(ArchiveWalk, TooLittleMemoryEndsTheRunBeforeTheArchiveIsOpened) {
  for (uint16_t free : {uint16_t{0}, uint16_t{500}, uint16_t{877}}) {
    StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("a")).EndMarker().bytes());
    stub.dos.SetFreeAfterWorkArea(free);
    EXPECT_EQ(stub.Run(), 2) << free;
    EXPECT_EQ(stub.dos.Console(), "Insufficient Memory\r\n");
    EXPECT_EQ(stub.dos.OpenHandles(), 0);
  }
  StubRun least(ArchiveBuilder().Stored("A.TXT", Bytes("a")).EndMarker().bytes());
  least.dos.SetFreeAfterWorkArea(878);  // 439 - 375 = 64 paragraphs, then 814 - 375 -> 416
  EXPECT_EQ(least.Run(), 0);
}

TEST(ArchiveWalk, AReadErrorInTheFirstPassStopsAfterTheFirstMember) {
  std::vector<uint8_t> archive =
      ArchiveBuilder().Stored("A.TXT", Bytes("a")).Stored("B.TXT", Bytes("b")).EndMarker().bytes();
  StubRun stub(archive);
  // The first handle reads B's header at archive offset 30 in the first pass; the record stream
  // then reads on from there through the same handle and meets the error again.
  stub.dos.FailReads(test::kOwnPath, 100 + 30, 30, /*handle=*/5);
  EXPECT_EQ(stub.Run(), 7);
  EXPECT_EQ(stub.dos.Console(), "Disk Error\r\nDisk Error\r\n" + Finished("A.TXT"));
  EXPECT_FALSE(stub.dos.Exists("B.TXT"));
}

TEST(ArchiveWalk, AReadErrorOnPackedDataRemovesTheFileAndEndsTheWalk) {
  std::vector<uint8_t> archive =
      ArchiveBuilder().Stored("A.TXT", Bytes("abc")).Stored("B.TXT", Bytes("b")).EndMarker().bytes();
  StubRun stub(archive);
  stub.dos.FailReads(test::kOwnPath, 100 + 29, 0x1F, /*handle=*/6);
  EXPECT_EQ(stub.Run(), 7);
  EXPECT_EQ(stub.dos.Console(), "Expanding A.TXT " + std::string(10, '\xB0') + std::string(10, '\b') +
                                    "Disk Error\r\n");
  EXPECT_FALSE(stub.dos.Exists("A.TXT"));
  EXPECT_FALSE(stub.dos.Exists("B.TXT"));
}

}  // namespace
}  // namespace sfx
