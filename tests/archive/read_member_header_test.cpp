#include "archive/read_member_header.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_dos.h"
#include "support/archive_builder.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Bytes;

struct Reader {
  FakeDos dos;
  RunContext run{dos, StubFields{}};

  explicit Reader(const std::vector<uint8_t>& bytes, uint8_t quiet = 0) {
    dos.AddFile("F", bytes);
    run.walkHandle = static_cast<DosHandle>(dos.Open("F", 0).value);
    run.quietFlag = quiet;
  }
};

const std::string kWarning = "Warning!  Encountered bad archive header!\r\n";

TEST(ReadMemberHeader, ResynchronisesAfterDamage) {
  const std::vector<uint8_t> member = ArchiveBuilder().Stored("A.TXT", Bytes("abc")).bytes();
  auto with = [](std::vector<uint8_t> front, const std::vector<uint8_t>& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
  };
  struct ScanCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool member;
    std::string console;
    uint32_t position;  // after the call
  };
  std::vector<uint8_t> method12 = member;
  method12[1] = 12;
  const ScanCase cases[] = {
      {"a valid header", member, true, "", 29},
      {"the end marker", {0x1A, 0x00}, false, "", 2},
      {"ten bytes of garbage first", with(std::vector<uint8_t>(10, 0x55), member), true,
       kWarning + "Skipped 10 bytes.\r\n", 39},
      {"a 1Ah in the garbage counts from the damaged start",
       with({0x00, 0x1A, 0xFF, 0x00, 0x00}, member), true, kWarning + "Skipped 5 bytes.\r\n", 34},
      {"method 12 skips at least one byte", with(method12, member), true, kWarning + "Skipped 32 bytes.\r\n", 61},
      {"garbage to the end of the file", std::vector<uint8_t>(40, 0x33), false, kWarning, 40},
      {"garbage then the end marker", {0x01, 0x02, 0x1A, 0x00}, false, kWarning + "Skipped 2 bytes.\r\n", 4},
      {"one byte after a marker", {0x1A, 0x02}, false, kWarning, 2},
      {"nothing at all", {}, false, kWarning, 0},
  };
  for (const ScanCase& c : cases) {
    Reader reader(c.bytes);
    EXPECT_EQ(ReadMemberHeader(reader.run), c.member) << c.what;
    EXPECT_EQ(reader.dos.Console(), c.console) << c.what;
    // A warning means members were lost: the run fails, whether or not a later header was found.
    EXPECT_EQ(reader.run.exitStatus, c.console.empty() ? 0 : 1) << c.what;
    if (c.member) {
      EXPECT_EQ(CurrentPosition(reader.run, reader.run.walkHandle), c.position) << c.what;
    }
  }
}

TEST(ReadMemberHeader, QuietFlagSilencesWarningsButNotReadErrors) {
  Reader quiet(std::vector<uint8_t>(10, 0x55), /*quiet=*/1);
  EXPECT_FALSE(ReadMemberHeader(quiet.run));
  EXPECT_EQ(quiet.dos.Console(), "");
  EXPECT_EQ(quiet.run.exitStatus, 0);  // the first pass: the member walk reports the damage

  Reader failing(ArchiveBuilder().Stored("A.TXT", Bytes("abc")).bytes(), /*quiet=*/1);
  failing.dos.FailReads("F", 0, 30);
  EXPECT_FALSE(ReadMemberHeader(failing.run));
  EXPECT_EQ(failing.dos.Console(), "Disk Error\r\n");
  EXPECT_EQ(failing.run.exitStatus, 7);

  Reader scanFails(std::vector<uint8_t>(40, 0x55));
  scanFails.dos.FailReads("F", 30, 15);
  EXPECT_FALSE(ReadMemberHeader(scanFails.run));
  EXPECT_EQ(scanFails.dos.Console(), kWarning + "Invalid drive\r\n");
}

}  // namespace
}  // namespace sfx
