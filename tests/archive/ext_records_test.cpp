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

ArchiveBuilder ThreeMembers() {
  return ArchiveBuilder().Stored("A", Bytes("a")).Stored("B", Bytes("b")).Stored("C", Bytes("c")).EndMarker();
}

TEST(Comments, ShownAtTheirPlaceInTheRun) {
  const std::string a = Finished("A");
  const std::string b = Finished("B");
  const std::string c = Finished("C");
  struct CommentCase {
    const char* what;
    std::vector<uint8_t> archive;
    std::string console;
  };
  const CommentCase cases[] = {
      {"archive comment first", ThreeMembers().Comment(0, "Hello\r\nWorld").EndRecords().bytes(),
       "Hello\r\nWorld\r\n" + a + b + c},
      {"member comments before their member",
       ThreeMembers().Comment(1, "one").Comment(3, "three").EndRecords().bytes(), "one\r\n" + a + b + "three\r\n" + c},
      {"an empty comment is an empty line", ThreeMembers().Comment(2, "").EndRecords().bytes(), a + "\r\n" + b + c},
      {"other record types are passed over",
       ThreeMembers().Record(2, 0, Bytes("skip me")).Comment(0, "top").Record(7, 1, {}).Comment(2, "two").bytes(),
       "top\r\n" + a + "two\r\n" + b + c},
      {"an index already passed hides everything behind it",
       ThreeMembers().Comment(2, "two").Comment(1, "one").Comment(3, "three").bytes(), a + "two\r\n" + b + c},
      {"an index beyond the last member", ThreeMembers().Comment(5, "five").bytes(), a + b + c},
      {"a type-0 record ends the stream", ThreeMembers().Record(0, 0, {}).Comment(1, "no").bytes(), a + b + c},
      {"a record header cut short", ThreeMembers().Raw({0xFE, 0x01, 0x01, 0x00, 0x05}).bytes(), a + b + c},
      {"a damaged record warns and ends the stream",
       ThreeMembers().Raw({0x00, 0x01}).Comment(1, "lost").bytes(),
       "Warning!  Encountered bad archive header!\r\n" + a + b + c},
  };
  for (const CommentCase& cc : cases) {
    StubRun stub(cc.archive);
    EXPECT_EQ(stub.Run(), 0) << cc.what;
    EXPECT_EQ(stub.dos.Console(), cc.console) << cc.what;
  }
}

TEST(Comments, ALongCommentIsShownInChunksWithNoVisibleBreak) {
  std::string text;
  for (int i = 0; text.size() < 150000; ++i) text += "line " + std::to_string(i) + "\r\n";
  StubRun stub(ThreeMembers().Comment(0, text).EndRecords().bytes());
  EXPECT_EQ(stub.Run(), 0);
  EXPECT_EQ(stub.dos.Console(), text + "\r\n" + Finished("A") + Finished("B") + Finished("C"));
}

TEST(Comments, AReadErrorInACommentStopsTheCommentsAndTheWalkAfterThatMember) {
  std::vector<uint8_t> archive = ThreeMembers().Comment(1, "first comment").Comment(2, "second").bytes();
  // The text of member 1's comment begins 8 bytes behind the end marker.
  const size_t textStart = 100 + 3 * 30 + 2 + 8;
  StubRun stub(archive);
  stub.dos.FailReads(test::kOwnPath, static_cast<uint32_t>(textStart), 30);
  EXPECT_EQ(stub.Run(), 7);
  EXPECT_EQ(stub.dos.Console(), "Disk Error\r\n" + Finished("A"));
}

}  // namespace
}  // namespace sfx
