#include "startup/stub_main.h"

#include <gtest/gtest.h>

#include <string>

#include "support/archive_builder.h"
#include "support/console_text.h"
#include "support/stub_run.h"

namespace sfx {
namespace {

using test::ArchiveBuilder;
using test::Bytes;
using test::Finished;
using test::StubRun;

TEST(StubMain, ASwitchThatBeginsWithAQuestionMarkShowsTheUsageAndReadsNothing) {
  const std::string tails[] = {"/?", "OUT /? /W", "/W /?X", std::string(200, 'D') + " /?"};
  for (const std::string& tail : tails) {
    StubRun stub(ArchiveBuilder().Stored("A.TXT", Bytes("a")).EndMarker().bytes(), tail);
    stub.dos.FailReads(test::kOwnPath, 0, 30);  // any read of the own file would show
    EXPECT_EQ(stub.Run(), 0) << tail;
    EXPECT_EQ(stub.dos.Console(), test::kUsage) << tail;
    EXPECT_EQ(stub.dos.FileNames().size(), 1u) << tail;
  }
}

// The output prefix and path are as long as the DOS layer's room allows: DOS's 80 bytes, a host's
// 4096, each with its NUL.
TEST(StubMain, TheOutputPathsFitTheRoomTheDosLayerGives) {
  struct RoomCase {
    uint16_t room;
    size_t directory;
    std::string console;
    uint8_t status;
  };
  const RoomCase cases[] = {
      {80, 96, "Output directory name too long\r\n", 1},
      {4096, 96, Finished("A"), 0},
      {4096, 4093, Finished("A"), 0},  // 4095 bytes of path with the backslash and the name
      {4096, 4094, "Output path too long, skipped: A\r\n", 1},
      {4096, 4095, "Output directory name too long\r\n", 1},
  };
  for (const RoomCase& c : cases) {
    const std::string directory(c.directory, 'D');
    StubRun stub(ArchiveBuilder().Stored("A", Bytes("a")).EndMarker().bytes(), "/W " + directory);
    stub.dos.SetPathRoom(c.room);
    stub.dos.AddDirectory(directory);
    EXPECT_EQ(stub.Run(), c.status) << c.room << " " << c.directory;
    EXPECT_EQ(stub.dos.Console(), c.console) << c.room << " " << c.directory;
    EXPECT_EQ(stub.dos.Exists(directory + "\\A"), c.status == 0) << c.room << " " << c.directory;
  }
}

}  // namespace
}  // namespace sfx
