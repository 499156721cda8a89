#include "sfxtool/quiet_walk_dos.h"

#include <gtest/gtest.h>

#include "pack/archive_writer.h"
#include "pack/encoder.h"
#include "pack/pack_member.h"
#include "support/stub_run.h"

namespace sfx {
namespace {

// A stored member A holding "a", with the comment "first comment" behind the end marker.
std::vector<uint8_t> CommentedArchive() {
  Archive archive;
  const std::vector<uint8_t> contents = {'a'};
  archive.members.push_back(PackMember("A", {0x21, 0}, contents, *MakeEncoder(2)));
  archive.members[0].comment = "first comment";
  return WriteArchive(archive);
}

TEST(QuietWalkDos, DropsTheCommentButNotTheErrorThatCutsItShort) {
  // The comment's text begins behind the member (30 bytes), the end marker and its record header.
  const uint32_t textStart = 100 + 30 + 2 + 8;
  for (bool failing : {false, true}) {
    test::StubRun stub(CommentedArchive());
    if (failing) stub.dos.FailReads(test::kOwnPath, textStart, 30);
    uint8_t status = 0;
    {
      QuietWalkDos quiet(stub.dos);
      status = StubMain(quiet, stub.fields);
    }
    EXPECT_EQ(status, failing ? 7 : 0);
    EXPECT_EQ(stub.dos.Console(), failing ? "Disk Error\r\n" : "");
  }
}

}  // namespace
}  // namespace sfx
