#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "support/console_text.h"
#include "support/stub_run.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::Damaged;
using test::Finished;
using test::StubRun;

std::vector<uint8_t> OneStored(const std::string& name, const std::string& text) {
  return ArchiveBuilder().Stored(name, Bytes(text)).EndMarker().bytes();
}

TEST(ExtractMember, AsksBeforeReplacingAnExistingFileUnlessW) {
  struct OverwriteCase {
    std::string tail;
    std::string keys;
    std::string console;
    std::string content;
  };
  const std::string question = "A.TXT exists.  Overwrite it? [Y/N]:";
  const OverwriteCase cases[] = {
      {"", "y", question + "y\r\n" + Finished("A.TXT"), "new"},
      {"", "xqY", question + "xqY\r\n" + Finished("A.TXT"), "new"},
      {"", "n", question + "n\r\n", "old"},
      {"", "", question + "\r\n", "old"},  // no keys left: no
      {"/W", "", Finished("A.TXT"), "new"},
  };
  for (const OverwriteCase& c : cases) {
    StubRun stub(OneStored("A.TXT", "new"), c.tail);
    stub.dos.AddFile("a.txt", Bytes("old"));
    stub.dos.PressKeys(c.keys);
    EXPECT_EQ(stub.Run(), 0) << c.keys;
    EXPECT_EQ(stub.dos.Console(), c.console);
    EXPECT_EQ(stub.dos.FileBytes("A.TXT"), Bytes(c.content));
  }
}

TEST(ExtractMember, AReadOnlyFileCannotBeReplacedAndTheWalkGoesOn) {
  StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("new")).Stored("B.TXT", Bytes("b")).EndMarker().bytes(),
               "/W");
  stub.dos.AddFile("A.TXT", Bytes("old"), /*readOnly=*/true);
  EXPECT_EQ(stub.Run(), 1);
  EXPECT_EQ(stub.dos.Console(), "Could not open A.TXT\r\n" + Finished("B.TXT"));
  EXPECT_EQ(stub.dos.FileBytes("A.TXT"), Bytes("old"));
}

TEST(ExtractMember, TheFileBeingExtractedFromIsNeverReplaced) {
  StubRun stub(OneStored("SFX.EXE", "payload"), "/W");
  const std::vector<uint8_t> before = stub.dos.FileBytes(test::kOwnPath);
  EXPECT_EQ(stub.Run(), 1);
  EXPECT_EQ(stub.dos.Console(), "Could not open SFX.EXE\r\n");
  EXPECT_EQ(stub.dos.FileBytes(test::kOwnPath), before);
}

// A failed member leaves no file of its own, and a file it was to replace stays exactly as it was.
TEST(ExtractMember, AFailedMemberLeavesTheFileItWasToReplace) {
  enum class Failure { kCrcMismatch, kDiskFull, kWriteError };
  struct FailureCase {
    Failure failure;
    uint8_t status;
  };
  std::vector<uint8_t> data(150000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  for (const FailureCase c : {FailureCase{Failure::kCrcMismatch, 1}, FailureCase{Failure::kDiskFull, 7},
                              FailureCase{Failure::kWriteError, 7}}) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    test::TestMember member;
    member.name = "A.BIN";
    member.packed = member.expanded = data;
    if (c.failure == Failure::kCrcMismatch) member.crcOverride = 0x1234;
    StubRun stub(ArchiveBuilder().Member(member).Stored("B.TXT", Bytes("b")).EndMarker().bytes(), "/W");
    stub.dos.AddFile("A.BIN", Bytes("old"), false, 0x1234, 0x5678);
    if (c.failure == Failure::kDiskFull) stub.dos.LimitFileSize("A.BIN", 70000);
    if (c.failure == Failure::kWriteError) stub.dos.FailWrites("A.BIN", 70000, 29);
    EXPECT_EQ(stub.Run(), c.status);
    EXPECT_EQ(stub.dos.FileBytes("A.BIN"), Bytes("old"));
    EXPECT_EQ(stub.dos.FileDate("A.BIN"), 0x1234);
    EXPECT_EQ(stub.dos.FileTime("A.BIN"), 0x5678);
    // A CRC mismatch fails only its member; a write error ends the walk.
    std::vector<std::string> left = {"A.BIN", "SFX.EXE"};
    if (c.failure == Failure::kCrcMismatch) left.insert(left.begin() + 1, "B.TXT");
    EXPECT_EQ(stub.dos.FileNames(), left);
  }
}

TEST(ExtractMember, AReplacedFileTakesTheMembersBytesAndTime) {
  StubRun stub(OneStored("A.TXT", "new"), "/W");
  stub.dos.AddFile("A.TXT", Bytes("old"), false, 0x1234, 0x5678);
  EXPECT_EQ(stub.Run(), 0);
  EXPECT_EQ(stub.dos.FileBytes("A.TXT"), Bytes("new"));
  EXPECT_EQ(stub.dos.FileDate("A.TXT"), test::TestMember{}.date);
  EXPECT_EQ(stub.dos.FileNames(), (std::vector<std::string>{"A.TXT", "SFX.EXE"}));
}

TEST(ExtractMember, UnsupportedMethodsAreRefusedAndFailTheRun) {
  for (uint8_t method : {uint8_t{1}, uint8_t{4}, uint8_t{5}, uint8_t{7}}) {
    test::TestMember member;
    member.method = method;
    member.packed = Bytes("zz");
    StubRun stub(ArchiveBuilder().Member(member).Stored("B.TXT", Bytes("b")).EndMarker().bytes());
    EXPECT_EQ(stub.Run(), 1);
    EXPECT_EQ(stub.dos.Console(), "compression type " + std::to_string(method) + " not supported.\r\n" +
                                      Finished("B.TXT"));
    EXPECT_FALSE(stub.dos.Exists("A.TXT"));
  }
}

TEST(ExtractMember, StoredNamesThatCannotBeUsedAsTheyStand) {
  struct NameCase {
    std::string stored;  // 13 bytes at most
    std::string console;
    std::string file;    // "" when nothing is written
    uint8_t status;
  };
  const NameCase cases[] = {
      {"ABCDEFGHIJKLM", "Name without an end, cut to ABCDEFGHIJKL\r\n" + Finished("ABCDEFGHIJKL"),
       "ABCDEFGHIJKL", 0},
      {"..\\EVIL.TXT", "Name with a directory part, reduced to EVIL.TXT\r\n" + Finished("EVIL.TXT"), "EVIL.TXT", 0},
      {"C:EVIL.TXT", "Name with a directory part, reduced to EVIL.TXT\r\n" + Finished("EVIL.TXT"), "EVIL.TXT", 0},
      {"/ROOT/X", "Name with a directory part, reduced to X\r\n" + Finished("X"), "X", 0},
      {"../X", "Name with a directory part, reduced to X\r\n" + Finished("X"), "X", 0},
      {"X/../../Y", "Name with a directory part, reduced to Y\r\n" + Finished("Y"), "Y", 0},
      {"C:\\EVIL", "Name with a directory part, reduced to EVIL\r\n" + Finished("EVIL"), "EVIL", 0},
      {"\\ROOT", "Name with a directory part, reduced to ROOT\r\n" + Finished("ROOT"), "ROOT", 0},
      {"..\\..\\ABCDEFG",
       "Name without an end, cut to ..\\..\\ABCDEF\r\nName with a directory part, reduced to ABCDEF\r\n" +
           Finished("ABCDEF"),
       "ABCDEF", 0},
      {"A\x1B[2J\x7F.TXT", "Name with control characters, changed to A_[2J_.TXT\r\n" + Finished("A_[2J_.TXT"),
       "A_[2J_.TXT", 0},
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D",
       "Name without an end, cut to ____________\r\nName with control characters, changed to ____________\r\n" +
           Finished("____________"),
       "____________", 0},
      {"..\\\x0A", "Name with control characters, changed to ..\\_\r\n"
       "Name with a directory part, reduced to _\r\n" + Finished("_"), "_", 0},
      {"DIR\\", "Member without a usable name, skipped.\r\n", "", 1},
      {"X\\..", "Member without a usable name, skipped.\r\n", "", 1},
      {"C:", "Member without a usable name, skipped.\r\n", "", 1},
      {".", "Member without a usable name, skipped.\r\n", "", 1},
      {"..", "Member without a usable name, skipped.\r\n", "", 1},
      {"", "Member without a usable name, skipped.\r\n", "", 1},
  };
  for (const NameCase& c : cases) {
    test::TestMember member;
    member.name = c.stored;
    member.packed = member.expanded = Bytes("x");
    StubRun stub(ArchiveBuilder().Member(member).EndMarker().bytes(), "OUT");
    stub.dos.AddDirectory("OUT");
    EXPECT_EQ(stub.Run(), c.status) << c.stored;
    EXPECT_EQ(stub.dos.Console(), c.console);
    std::vector<std::string> expected = {"OUT\\" + c.file, "SFX.EXE"};
    if (c.file.empty()) expected.erase(expected.begin());
    EXPECT_EQ(stub.dos.FileNames(), expected) << c.stored;
  }
}

// A system whose names refuse some bytes (Windows: < > : " | ? *, and a trailing dot or space) gets
// '_' for each, announced, so that no file lands under another name than the one shown.
TEST(ExtractMember, BytesTheSystemsNamesRefuseBecomeUnderscores) {
  struct NameCase {
    std::string stored;
    std::string console;
    std::string file;
  };
  const NameCase cases[] = {
      {"A<B>|C\"?*", "Name the system cannot hold, changed to A_B__C___\r\n" + Finished("A_B__C___"), "A_B__C___"},
      {"README. .", "Name the system cannot hold, changed to README___\r\n" + Finished("README___"), "README___"},
      {"A.B C", Finished("A.B C"), "A.B C"},
      {"X:A?", "Name with a directory part, reduced to A?\r\nName the system cannot hold, changed to A_\r\n" +
                   Finished("A_"), "A_"},
  };
  for (const NameCase& c : cases) {
    test::TestMember member;
    member.name = c.stored;
    member.packed = member.expanded = Bytes("x");
    StubRun stub(ArchiveBuilder().Member(member).EndMarker().bytes());
    stub.dos.SetNameRules("<>:\"|?*", ". ");
    EXPECT_EQ(stub.Run(), 0) << c.stored;
    EXPECT_EQ(stub.dos.Console(), c.console);
    EXPECT_TRUE(stub.dos.Exists(c.file)) << c.stored;
  }
}

TEST(ExtractMember, AnOutputPathOverEightyBytesIsRefused) {
  const std::string directory(70, 'D');  // 71 bytes of prefix
  StubRun stub(ArchiveBuilder().Stored("ABCDEFGH.TXT", Bytes("x")).Stored("A", Bytes("y")).EndMarker().bytes(),
               directory);
  stub.dos.AddDirectory(directory);
  EXPECT_EQ(stub.Run(), 1);
  EXPECT_EQ(stub.dos.Console(), "Output path too long, skipped: ABCDEFGH.TXT\r\n" + Finished("A"));
  EXPECT_TRUE(stub.dos.Exists(directory + "\\A"));
}

TEST(ExpandMember, StoredMembersOfEverySize) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65023}, size_t{65024}, size_t{65025}, size_t{200000}}) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    StubRun stub(ArchiveBuilder().Stored("A.BIN", data).EndMarker().bytes());
    EXPECT_EQ(stub.Run(), 0) << size;
    EXPECT_EQ(stub.dos.FileBytes("A.BIN"), data) << size;
    EXPECT_EQ(stub.dos.Console(), Finished("A.BIN"));
  }
}

TEST(ExpandMember, WriteFailuresRemoveTheFileAndEndTheWalk) {
  struct WriteCase {
    bool shortWrite;
    uint16_t code;
    std::string message;
  };
  const WriteCase cases[] = {
      {true, 0, "Disk full or write error\r\n"},
      {false, 29, "Disk Error\r\n"},
  };
  std::vector<uint8_t> big(150000, 0x42);
  for (const WriteCase& c : cases) {
    StubRun stub(ArchiveBuilder().Stored("A.BIN", big).Stored("B.TXT", Bytes("b")).EndMarker().bytes());
    if (c.shortWrite) {
      stub.dos.LimitFileSize("A.BIN", 70000);
    } else {
      stub.dos.FailWrites("A.BIN", 70000, c.code);
    }
    EXPECT_EQ(stub.Run(), 7);
    // The first chunk of 65024 bytes was written and drew 4 cells before the second failed.
    EXPECT_EQ(stub.dos.Console(), "Expanding A.BIN " + std::string(10, '\xB0') + std::string(10, '\b') +
                                      std::string(4, '\xDB') + c.message);
    EXPECT_FALSE(stub.dos.Exists("A.BIN"));
    EXPECT_FALSE(stub.dos.Exists("B.TXT"));
  }
}

TEST(ExpandMember, PackedDataCutShortIsACrcMismatch) {
  std::vector<uint8_t> archive = ArchiveBuilder().Stored("A.TXT", Bytes("0123456789")).bytes();
  archive.resize(archive.size() - 4);
  StubRun stub(archive);
  EXPECT_EQ(stub.Run(), 1);
  // The walk then looks for the next header behind the end of the file and warns there.
  EXPECT_EQ(stub.dos.Console(), test::Damaged("A.TXT", 6) + "Warning!  Encountered bad archive header!\r\n");
  EXPECT_FALSE(stub.dos.Exists("A.TXT"));
}

}  // namespace
}  // namespace sfx
