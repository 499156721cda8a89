#include <gtest/gtest.h>

#include "pack/stub_image.h"
#include "sfxtool/tool_runner.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::ReadBytes;
using tool_test::ToolSandbox;
using tool_test::WriteBytes;

// A stored member "hi" named A, then the end marker and the closing bytes.
const Bytes kArchive = {0x1A, 0x02, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,
                        0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 2, 0, 0, 0, 'h', 'i', 0x1A, 0x00, 0xFE,
                        0x00};

TEST(AttachCommand, PutsTheStubWithItsFieldsInFrontOfTheArchive) {
  ToolSandbox box;
  WriteBytes(box.Path("plain.arc"), kArchive);
  auto run = box.Run({"attach", "--self-name", "go.exe", "plain.arc", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes stub = ReadBytes(SFX_STUB_PATH);
  SetStubFields(stub, *FindStubFields(stub), static_cast<uint32_t>(stub.size()), "GO.EXE");
  Bytes expected = stub;
  expected.insert(expected.end(), kArchive.begin(), kArchive.end());
  EXPECT_EQ(ReadBytes(box.Path("out")), expected);
}

TEST(AttachCommand, MakesTheSelfNameFromALongOutputNameUnlessStrict) {
  ToolSandbox box;
  WriteBytes(box.Path("plain.arc"), kArchive);
  auto run = box.Run({"attach", "plain.arc", "my setup.exe"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "sfxtool: my setup.exe: shipped under the DOS name MY_SETUP.EXE\n");
  Bytes made = ReadBytes(box.Path("my setup.exe"));
  EXPECT_EQ(ReadSelfName(made, *FindStubFields(made)), "MY_SETUP.EXE");
  EXPECT_EQ(box.Run({"attach", "-q", "plain.arc", "quiet setup.exe"}).err, "");
  auto strict = box.Run({"attach", "--strict-names", "plain.arc", "strict setup.exe"});
  EXPECT_EQ(strict.status, 2);
  EXPECT_EQ(strict.err,
            "sfxtool: strict setup.exe: not an 8.3 name (1 to 8 characters, optionally a dot and 1 "
            "to 3 more); give the self-extracting file's DOS name with --self-name\n");
}

TEST(AttachCommand, RefusesAnythingButAWholePlainArchive) {
  ToolSandbox box;
  WriteBytes(box.Path("plain.arc"), kArchive);
  WriteBytes(box.Path("cut.arc"), Bytes(kArchive.begin(), kArchive.end() - 5));
  box.Write("text.txt", "text");
  ASSERT_EQ(box.Run({"attach", "plain.arc", "sfx.exe"}).status, 0);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"attach", "sfx.exe", "again.exe"}, 2,
       "sfxtool: sfx.exe: already a self-extracting file; attach takes a plain archive\n"},
      {{"attach", "cut.arc", "out.exe"}, 1,
       "sfxtool: cut.arc: damaged archive: A: packed data cut short, 1 of 2 bytes\n"},
      {{"attach", "text.txt", "out.exe"}, 2,
       "sfxtool: text.txt: neither an archive nor a self-extracting file\n"},
      {{"attach", "--stub", "sfx.exe", "plain.arc", "out.exe"}, 2,
       "sfxtool: sfx.exe: this stub already carries an archive at offset " +
           std::to_string(ReadBytes(SFX_STUB_PATH).size()) + "\n"},
      {{"attach", "plain.arc"}, 2,
       "sfxtool: attach needs ARCHIVE and OUT (see sfxtool attach --help)\n"},
  };
  for (const Case& c : cases) {
    auto run = box.Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_EQ(box.Files(), (std::set<std::string>{"plain.arc", "cut.arc", "text.txt", "sfx.exe"}));
}

TEST(AttachCommand, ReplacesOnlyAnEarlierOutputAndNeverItsArchive) {
  ToolSandbox box;
  WriteBytes(box.Path("plain.arc"), kArchive);
  box.Write("notes.txt", "notes");
  std::filesystem::create_hard_link(box.Path("plain.arc"), box.Path("link.arc"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"attach", "plain.arc", "plain.arc"},
       "sfxtool: plain.arc: is both the output and an input; give another OUT\n"},
      {{"attach", "-f", "plain.arc", "link.arc"},
       "sfxtool: plain.arc: is both the output and an input; give another OUT\n"},
      {{"attach", "plain.arc", "notes.txt"},
       "sfxtool: notes.txt: exists and is not an archive; give -f to replace it\n"},
  };
  for (const Case& c : cases) {
    auto run = box.Run(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_EQ(ReadBytes(box.Path("plain.arc")), kArchive);
  EXPECT_EQ(tool_test::ReadText(box.Path("notes.txt")), "notes");

  // An earlier self-extracting file is replaced as it stands; anything else with -f.
  for (int run = 0; run < 2; ++run) EXPECT_EQ(box.Run({"attach", "plain.arc", "sfx.exe"}).status, 0);
  EXPECT_EQ(box.Run({"attach", "--force", "plain.arc", "notes.txt"}).status, 0);
  Bytes replaced = ReadBytes(box.Path("notes.txt"));
  EXPECT_EQ(ReadSelfName(replaced, *FindStubFields(replaced)), "NOTES.TXT");
}

}  // namespace
}  // namespace sfx
