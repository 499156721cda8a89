#include <gtest/gtest.h>

#include "sfxtool/archive_fixture.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::ToolSandbox;
using tool_test::WriteBytes;

const tool_test::NamedContents kMembers = {
    {"A.TXT", "hello\n"}, {"B.DAT", std::string(5000, 'b') + "end"}, {"C", ""}};

class TestCommand : public ::testing::Test {
 protected:
  // Runs test on the archive and checks that nothing was written.
  tool_test::ToolRun Test(const Bytes& file) {
    WriteBytes(box_.Path("t.arc"), file);
    std::set<std::string> before = box_.Files();
    auto run = box_.Run({"test", "t.arc"});
    EXPECT_EQ(box_.Files(), before);
    return run;
  }

  ToolSandbox box_;
};

TEST_F(TestCommand, PassesEveryGoodMemberOfEveryMethod) {
  for (uint8_t method : {2, 3, 8, 9, 10, 11}) {
    auto run = Test(tool_test::PlainArchive(kMembers, method));
    EXPECT_EQ(run.status, 0) << int{method} << run.err;
    EXPECT_EQ(run.out, "ok      A.TXT\nok      B.DAT\nok      C\n") << int{method};
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(TestCommand, FailsADamagedMemberAndGoesOnWithTheRest) {
  Bytes archive = tool_test::PlainArchive(kMembers, 10);
  archive[tool_test::PackedDataOffset(archive, 1) + 3] ^= 0x55;
  auto run = Test(archive);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "ok      A.TXT\nFAILED  B.DAT: CRC mismatch, file damaged.\nok      C\n");
}

TEST_F(TestCommand, FailsMembersTheWalkCannotExpandAndDamageAroundThem) {
  Bytes archive = tool_test::PlainArchive(kMembers);
  archive[1] = 6;  // A.TXT's method, which the stub refuses
  auto unsupported = Test(archive);
  EXPECT_EQ(unsupported.status, 1);
  EXPECT_EQ(unsupported.out,
            "FAILED  A.TXT: method 6 is not supported\nok      B.DAT\nok      C\n");

  Bytes cut = tool_test::PlainArchive(kMembers);
  cut.resize(tool_test::PackedDataOffset(cut, 1) + 100);
  auto run = Test(cut);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "ok      A.TXT\nFAILED  B.DAT: CRC mismatch, file damaged.\n");
  EXPECT_EQ(run.err, "sfxtool: t.arc: B.DAT: packed data cut short, 100 of 5003 bytes\n");

  // A member header broken: the walk passes over it to the next one, and the archive is damaged.
  tool_test::NamedContents four = kMembers;
  four.emplace_back("D", "d");
  Bytes broken = tool_test::PlainArchive(four);
  size_t brokenAt = tool_test::PackedDataOffset(broken, 2) - 29;
  broken[brokenAt] = 0x1B;
  auto skipped = Test(broken);
  EXPECT_EQ(skipped.status, 1);
  EXPECT_EQ(skipped.out, "ok      A.TXT\nok      B.DAT\nok      D\n");
  EXPECT_EQ(skipped.err, "sfxtool: t.arc: bad member header at offset " + std::to_string(brokenAt) +
                             ", skipped 29 bytes\n");
}

TEST_F(TestCommand, RefusesWhatHoldsNoArchive) {
  box_.Write("text.txt", "text");
  auto run = box_.Run({"test", "text.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "sfxtool: text.txt: neither an archive nor a self-extracting file\n");
  EXPECT_EQ(box_.Run({"test"}).err, "sfxtool: test needs one FILE (see sfxtool test --help)\n");
}

}  // namespace
}  // namespace sfx
