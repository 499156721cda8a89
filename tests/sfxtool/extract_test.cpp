#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pack/archive_writer.h"
#include "pack/encoder.h"
#include "pack/pack_member.h"
#include "pack/stub_image.h"
#include "sfxtool/archive_fixture.h"
#include "sfxtool/json_value.h"
#include "support/byte_images.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::ReadBytes;
using tool_test::ReadText;
using tool_test::ToolSandbox;
using tool_test::WriteBytes;
using ::testing::HasSubstr;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 253);
  return bytes;
}

const tool_test::NamedContents kMembers = {{"README.TXT", "read me\r\n"},
                                           {"DATA.BIN", Pattern(70000)}};

// A DOS program whose header gives an image of 3 pages with 100 bytes used in the last: 1124 bytes.
Bytes DosProgram() { return test::DosProgram(3, 100, 1124, 0xCC); }

time_t ModificationTime(const std::filesystem::path& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

class ExtractCommand : public ::testing::Test {
 protected:
  void ExpectMembersIn(const std::string& directory) {
    for (const auto& [name, contents] : kMembers) {
      EXPECT_EQ(ReadText(box_.Path(directory + "/" + name)), contents) << name;
      EXPECT_EQ(ModificationTime(box_.Path(directory + "/" + name)), tool_test::kMemberStampSeconds);
    }
  }

  ToolSandbox box_;
};

TEST_F(ExtractCommand, ExtractsEveryKindOfFileThatHoldsAnArchive) {
  Bytes archive = tool_test::PlainArchive(kMembers, 11);
  WriteBytes(box_.Path("plain.arc"), archive);
  WriteBytes(box_.Path("dos.exe"), test::Concat({DosProgram(), archive}));
  // No DOS header, no tag: found by the first member header whose data fits the file.
  WriteBytes(box_.Path("junk.bin"), test::Concat({Bytes(333, 'j'), archive}));
  box_.Write("a.txt", "for ours");
  ASSERT_EQ(box_.Run({"attach", "plain.arc", "ours.exe"}).status, 0);

  const std::pair<std::string, std::string> kindByFile[] = {{"plain.arc", "archive"},
                                                            {"ours.exe", "self-extracting"},
                                                            {"dos.exe", "dos-executable"},
                                                            {"junk.bin", "found-by-header"}};
  for (const auto& [file, kind] : kindByFile) {
    auto listed = box_.Run({"list", "--json", file});
    EXPECT_EQ(tool_test::ParseJson(listed.out)["kind"].String(), kind);
    std::string directory = "out-" + file;
    auto run = box_.Run({"extract", "-d", directory, file});
    EXPECT_EQ(run.status, 0) << file << run.out << run.err;
    EXPECT_EQ(run.err, "") << file;
    EXPECT_THAT(run.out, HasSubstr("Expanding DATA.BIN ")) << file;
    ExpectMembersIn(directory);
  }
}

TEST_F(ExtractCommand, ExtractsIntoTheCurrentDirectoryAsTheStubDoes) {
  WriteBytes(box_.Path("plain.arc"), tool_test::PlainArchive(kMembers));
  auto run = box_.Run({"extract", "plain.arc"});
  EXPECT_EQ(run.status, 0) << run.out;
  ExpectMembersIn(".");
}

// The stub's walk runs in the directory itself: no prefix, so no directory is too long for it.
TEST_F(ExtractCommand, ExtractsIntoADirectoryLongerThanAnyDosPath) {
  WriteBytes(box_.Path("plain.arc"), tool_test::PlainArchive(kMembers));
  const std::string directory = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c');
  auto run = box_.Run({"extract", "-d", directory, "plain.arc"});
  EXPECT_EQ(run.status, 0) << run.out;
  ExpectMembersIn(directory);
}

// The stub's messages on a pipe, as its own redirected output has them: UTF-8 lines without the bar.
TEST_F(ExtractCommand, ShowsTheStubsMessagesAsReadableLinesWhenNotOnATerminal) {
  box_.Write("a.txt", "a");
  ASSERT_EQ(box_.Run({"create", "-q", "--archive-only", "--comment", "Caf\u00e9 \u2591", "plain.arc", "a.txt"}).status, 0);
  auto run = box_.Run({"extract", "-d", "out", "plain.arc"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Caf\u00e9 \u2591\nExpanding A.TXT Finished. \n");
}

TEST_F(ExtractCommand, AsksNeverOrAlwaysReplacesAnExistingFile) {
  WriteBytes(box_.Path("plain.arc"), tool_test::PlainArchive(kMembers));
  box_.Write("out/README.TXT", "mine");

  auto kept = box_.Run({"extract", "-n", "-d", "out", "plain.arc"});
  EXPECT_EQ(kept.status, 0);
  EXPECT_THAT(kept.out, HasSubstr("README.TXT exists.  Overwrite it? [Y/N]:n\n"));
  EXPECT_EQ(ReadText(box_.Path("out/README.TXT")), "mine");
  EXPECT_EQ(ReadText(box_.Path("out/DATA.BIN")), kMembers[1].second);

  auto replaced = box_.Run({"extract", "-o", "-d", "out", "plain.arc"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_THAT(replaced.out, ::testing::Not(HasSubstr("Overwrite")));
  ExpectMembersIn("out");
}

TEST_F(ExtractCommand, ReportsADamagedMemberWithStatusOneAndKeepsTheOthers) {
  Bytes archive = tool_test::PlainArchive(kMembers);
  archive[tool_test::PackedDataOffset(archive, 0) + 2] ^= 0x20;
  WriteBytes(box_.Path("bad.arc"), archive);
  auto run = box_.Run({"extract", "-d", "out", "bad.arc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("CRC mismatch, file damaged."));
  EXPECT_EQ(box_.Files().count("out/README.TXT"), 0u);
  EXPECT_EQ(ReadText(box_.Path("out/DATA.BIN")), kMembers[1].second);
}

TEST_F(ExtractCommand, ReportsBytesThatAreNoHeaderWithStatusOneAndExtractsTheMembersAround) {
  Bytes archive = tool_test::PlainArchive(kMembers);
  const Bytes garbage = {'j', 'u', 'n', 'k', '!'};
  // Before the end marker: the first member and the header behind it hold up, so it is an archive.
  const size_t endMarker = tool_test::PackedDataOffset(archive, 1) + kMembers[1].second.size();
  archive.insert(archive.begin() + static_cast<ptrdiff_t>(endMarker), garbage.begin(), garbage.end());
  WriteBytes(box_.Path("bad.arc"), archive);
  auto run = box_.Run({"extract", "-d", "out", "bad.arc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("Warning!  Encountered bad archive header!\nSkipped 5 bytes.\n"));
  ExpectMembersIn("out");
}

// As the stub never replaces itself, a member of the archive's own name is refused, whatever the
// case of the names, and the archive stays whole.
TEST_F(ExtractCommand, NeverReplacesTheFileItExtracts) {
  const Bytes archive = tool_test::PlainArchive({{"SELF.ARC", "inner"}, {"A.TXT", "a"}});
  WriteBytes(box_.Path("self.arc"), archive);
  std::filesystem::create_directories(box_.Path("out"));
  WriteBytes(box_.Path("out/self.arc"), archive);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"extract", "-o", "self.arc"}, {"extract", "-o", "-d", "out", "out/self.arc"}}) {
    auto run = box_.Run(args);
    EXPECT_EQ(run.status, 1) << args.back();
    EXPECT_THAT(run.out, HasSubstr("Could not open SELF.ARC\n")) << args.back();
    EXPECT_EQ(ReadBytes(box_.Path(args.back())), archive) << args.back();
  }
  EXPECT_EQ(ReadText(box_.Path("out/A.TXT")), "a");
}

// The line of out that holds what, whole with its CR LF.
std::string LineWith(const std::string& out, const std::string& what) {
  size_t at = out.find(what);
  if (at == std::string::npos) return "";
  size_t start = out.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return out.substr(start, out.find('\n', at) + 1 - start);
}

TEST_F(ExtractCommand, QuietKeepsTheQuestionsAndFailuresAndDropsCommentsAndFinishedMembers) {
  auto encoder = MakeEncoder(2);
  Archive archive;
  archive.comment = "About\r\nthis archive";
  for (const auto& [name, contents] : tool_test::NamedContents{
           {"README.TXT", "mine?"}, {"DATA.BIN", "to be damaged"}, {"C.TXT", "fine"}}) {
    archive.members.push_back(
        PackMember(name, tool_test::kMemberStamp, Bytes(contents.begin(), contents.end()), *encoder));
  }
  archive.members[0].comment = "The first";
  archive.members[2].comment = "";
  Bytes bytes = WriteArchive(archive);
  bytes[tool_test::PackedDataOffset(bytes, 1)] ^= 0x20;
  WriteBytes(box_.Path("c.arc"), bytes);
  box_.Write("out/README.TXT", "mine");
  box_.Write("q/README.TXT", "mine");

  auto full = box_.Run({"extract", "-n", "-d", "out", "c.arc"});
  EXPECT_EQ(full.status, 1);
  ASSERT_THAT(full.out, HasSubstr("About\nthis archive\n"));
  ASSERT_THAT(full.out, HasSubstr("The first\n"));
  ASSERT_THAT(full.out, HasSubstr("Finished. "));
  std::string question = LineWith(full.out, " exists.  Overwrite it?");
  std::string failure = LineWith(full.out, "CRC mismatch, file damaged.");
  ASSERT_THAT(question, HasSubstr("README.TXT"));
  ASSERT_THAT(failure, HasSubstr("Expanding DATA.BIN "));

  auto quiet = box_.Run({"extract", "-q", "-n", "-d", "q", "c.arc"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, question + failure);
  EXPECT_EQ(ReadText(box_.Path("q/C.TXT")), "fine");
}

TEST_F(ExtractCommand, RefusesBadUsageAndFilesWithoutAnArchive) {
  WriteBytes(box_.Path("plain.arc"), tool_test::PlainArchive(kMembers));
  box_.Write("text.txt", "no archive here");
  box_.Write("file", "");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"extract", "-o", "-n", "plain.arc"}, "sfxtool: give -o or -n, not both\n"},
      {{"extract"}, "sfxtool: extract needs one FILE (see sfxtool extract --help)\n"},
      {{"extract", "missing.arc"}, "sfxtool: missing.arc: No such file or directory\n"},
      {{"extract", "text.txt"}, "sfxtool: text.txt: neither an archive nor a self-extracting file\n"},
      {{"extract", "-d", "file/sub", "plain.arc"}, "sfxtool: file/sub: Not a directory\n"},
  };
  std::set<std::string> before = box_.Files();
  for (const Case& c : cases) {
    auto run = box_.Run(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(box_.Files(), before);
}

}  // namespace
}  // namespace sfx
