#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pack/archive_reader.h"
#include "pack/stub_image.h"
#include "sfxtool/tool_runner.h"
#include "support/byte_images.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::ReadBytes;
using tool_test::ToolSandbox;
using ::testing::HasSubstr;

// Member headers of a.txt "hello\n" and b.dat "world world\n", both last changed at
// 2021-03-04 05:06:07 UTC: date 5264h, time 28C3h (seconds halved to 3).
const Bytes kStoredMembers = {
    0x1A, 0x02, 'A', '.', 'T', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0,  // marker, method, name
    0x06, 0x00, 0x00, 0x00, 0x64, 0x52, 0xC3, 0x28,                // packed size, date, time
    0x34, 0x5A, 0x06, 0x00, 0x00, 0x00,                            // CRC, expanded size
    'h', 'e', 'l', 'l', 'o', '\n',
    0x1A, 0x02, 'B', '.', 'D', 'A', 'T', 0, 0, 0, 0, 0, 0, 0, 0,
    0x0C, 0x00, 0x00, 0x00, 0x64, 0x52, 0xC3, 0x28,
    0xAD, 0x77, 0x0C, 0x00, 0x00, 0x00,
    'w', 'o', 'r', 'l', 'd', ' ', 'w', 'o', 'r', 'l', 'd', '\n',
};

using test::Concat;

class CreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("a.txt", "hello\n");
    box_.Write("b.dat", "world world\n");
  }

  // The archive behind the stub, after checking that the stub part is the stub with its fields set.
  Bytes ArchiveOf(const std::string& name, const std::string& selfName) {
    Bytes file = ReadBytes(box_.Path(name));
    Bytes stub = ReadBytes(SFX_STUB_PATH);
    EXPECT_GE(file.size(), stub.size());
    if (file.size() < stub.size()) return {};
    size_t tag = *FindStubFields(stub);
    SetStubFields(stub, tag, static_cast<uint32_t>(stub.size()), selfName);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), file.begin()));
    EXPECT_EQ(ReadArchiveOffset(file, tag), stub.size());
    return Bytes(file.begin() + static_cast<long>(stub.size()), file.end());
  }

  ToolSandbox box_;
};

TEST_F(CreateTest, WritesTheStubThenTheStoredArchiveByteForByte) {
  auto run = box_.Run({"create", "-m", "stored", "Setup.exe", "a.txt", "b.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ArchiveOf("Setup.exe", "SETUP.EXE"),
            Concat({kStoredMembers, {0x1A, 0x00, 0xFE, 0x00}}));

  struct stat info;
  ASSERT_EQ(stat(box_.Path("Setup.exe").c_str(), &info), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(info.st_mode & 07777, 0755 & ~mask);
}

TEST_F(CreateTest, StoresCommentsInCodePage437WithCrLfInMemberOrder) {
  box_.Write("about.txt", "Gr\xC3\xBC\xC3\x9F" "e\nfrom us\r\n");
  auto run = box_.Run({"create", "-m2", "--self-name", "inst.com", "--member-comment-file",
                       "A.txt=about.txt", "--comment=Hi\nthere", "--member-comment",
                       "B.DAT=\xC3\xA9", "out", "a.txt", "b.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes records = {
      0xFE, 0x01, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 'H', 'i', '\r', '\n', 't', 'h', 'e', 'r', 'e',
      0xFE, 0x01, 0x01, 0x00, 0x10, 0x00, 0x00, 0x00,
      'G', 'r', 0x81, 0xE1, 'e', '\r', '\n', 'f', 'r', 'o', 'm', ' ', 'u', 's', '\r', '\n',
      0xFE, 0x01, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x82,
      0xFE, 0x00,
  };
  EXPECT_EQ(ArchiveOf("out", "INST.COM"), Concat({kStoredMembers, {0x1A, 0x00}, records}));
}

TEST_F(CreateTest, PacksWithTheChosenMethod) {
  box_.Write("runs.bin", std::string(100, 'z'));
  auto run = box_.Run({"create", "-m", "run", "out.exe", "runs.bin"});
  ASSERT_EQ(run.status, 0) << run.err;
  Bytes archive = ArchiveOf("out.exe", "OUT.EXE");
  ASSERT_GE(archive.size(), 29u);
  EXPECT_EQ(archive[1], 3);
  EXPECT_EQ(Bytes(archive.begin() + 29, archive.end()),
            (Bytes{'z', 0x90, 100, 0x1A, 0x00, 0xFE, 0x00}));
  EXPECT_EQ(run.err, "");

  // A method that makes a member larger is kept, as asked, with a notice.
  auto larger = box_.Run({"create", "--archive-only", "-m", "9", "l.arc", "a.txt"});
  ASSERT_EQ(larger.status, 0) << larger.err;
  std::vector<ArchiveMember> members = ReadArchive(ReadBytes(box_.Path("l.arc"))).archive.members;
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].header.method, 9);
  EXPECT_EQ(larger.err, "sfxtool: a.txt: method 9 (lzw) makes it larger: " +
                            std::to_string(members[0].packed.size()) + " bytes packed, 6 stored\n");
  EXPECT_EQ(box_.Run({"create", "-q", "--archive-only", "-m", "9", "q.arc", "a.txt"}).err, "");
}

TEST_F(CreateTest, BestKeepsTheSmallestPackingOfEachMemberAndStoresWhatDoesNotShrink) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i % 17) + "\n";
  box_.Write("text.txt", text);
  auto run = box_.Run({"create", "--archive-only", "best.arc", "a.txt", "text.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  ArchiveReadResult best = ReadArchive(ReadBytes(box_.Path("best.arc")));
  ASSERT_EQ(best.archive.members.size(), 2u);
  EXPECT_EQ(best.archive.members[0].header.method, 2);
  const MemberFields& packed = best.archive.members[1].header;
  EXPECT_NE(packed.method, 2);
  for (const char* method : {"3", "8", "9", "10", "11"}) {
    ASSERT_EQ(box_.Run({"create", "--archive-only", "-m", method, "one.arc", "text.txt"}).status, 0);
    ArchiveReadResult one = ReadArchive(ReadBytes(box_.Path("one.arc")));
    EXPECT_LE(packed.packedSize, one.archive.members[0].header.packedSize) << method;
  }
  EXPECT_EQ(box_.Run({"test", "best.arc"}).status, 0);
}

TEST_F(CreateTest, ArchiveOnlyWritesThePlainArchive) {
  auto run = box_.Run({"create", "-m", "2", "--archive-only", "plain.arc", "a.txt", "b.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(box_.Path("plain.arc")), Concat({kStoredMembers, {0x1A, 0x00, 0xFE, 0x00}}));
}

TEST_F(CreateTest, PacksTheFilesBelowADirectoryFlatUnderTheirOwnNames) {
  box_.Write("tree/z.txt", "z");
  box_.Write("tree/sub/deeper/m.txt", "m");
  box_.Write("tree/sub/a.txt", "a");
  auto run = box_.Run({"create", "-r", "--archive-only", "tree.arc", "tree", "b.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> names;
  for (const ArchiveMember& member : ReadArchive(ReadBytes(box_.Path("tree.arc"))).archive.members) {
    names.push_back(member.header.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "M.TXT", "Z.TXT", "B.DAT"}));

  auto same = box_.Run({"create", "-r", "--strict-names", "out.exe", "tree", "a.txt"});
  EXPECT_EQ(same.status, 2);
  EXPECT_EQ(same.err, "sfxtool: a.txt: its DOS name A.TXT is also that of tree/sub/a.txt\n");
  auto directory = box_.Run({"create", "out.exe", "tree"});
  EXPECT_EQ(directory.status, 2);
  EXPECT_EQ(directory.err, "sfxtool: tree: a directory; give -r to pack the files in it\n");
}

TEST_F(CreateTest, MakesNamesForLongAndTakenNamesAndSaysSo) {
  box_.Write("Long File Name.text", "1");
  box_.Write("other/a.txt", "2");
  box_.Write("LONGFILE.TEX", "3");  // the name the long one would be given first
  for (const char* rename : {"", "--rename"}) {  // --rename is the default, kept for old scripts
    std::vector<std::string> args = {"create", "--archive-only", "r.arc", "Long File Name.text",
                                     "a.txt", "other/a.txt", "LONGFILE.TEX"};
    if (*rename) args.insert(args.begin() + 1, rename);
    auto run = box_.Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "sfxtool: Long File Name.text: stored as LONG_FIL.TEX\n"
              "sfxtool: other/a.txt: stored as A~1.TXT\n");
    std::vector<std::string> names;
    for (const ArchiveMember& member :
         ReadArchive(ReadBytes(box_.Path("r.arc"))).archive.members) {
      names.push_back(member.header.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"LONG_FIL.TEX", "A.TXT", "A~1.TXT", "LONGFILE.TEX"}));
  }

  auto quiet = box_.Run({"create", "-q", "q.exe", "Long File Name.text"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
}

std::vector<std::string> MemberNames(const Bytes& archive) {
  std::vector<std::string> names;
  for (const ArchiveMember& member : ReadArchive(archive).archive.members) {
    names.push_back(member.header.name);
  }
  return names;
}

TEST_F(CreateTest, RenamesDeviceNamesAndUpperCasesAccentedLettersAsDos) {
  const std::string accented = "\xC3\xBCn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.txt";  // ünïcödé.txt
  for (const std::string& name : {std::string("LPT1.txt"), std::string("con"), accented}) {
    box_.Write(name, "x");
  }
  auto run = box_.Run({"create", "--archive-only", "r.arc", "LPT1.txt", "con", accented});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "sfxtool: LPT1.txt: stored as LPT1~1.TXT\nsfxtool: con: stored as CON~1\n");
  EXPECT_EQ(MemberNames(ReadBytes(box_.Path("r.arc"))),
            (std::vector<std::string>{"LPT1~1.TXT", "CON~1", "\x9AN" "IC\x99" "D\x90.TXT"}));

  // A change of case is no renaming; a device name is refused.
  auto strict = box_.Run({"create", "--strict-names", "--archive-only", "s.arc", accented});
  EXPECT_EQ(strict.status, 0) << strict.err;
  EXPECT_EQ(strict.err, "");
  auto device = box_.Run({"create", "--strict-names", "--archive-only", "d.arc", "a.txt", "con"});
  EXPECT_EQ(device.status, 2);
  EXPECT_EQ(device.err, "sfxtool: con: its DOS name CON is that of a device, which the DOS and "
                        "Windows stubs cannot write\n");
}

TEST_F(CreateTest, MakesTheSelfNameFromALongOutputName) {
  auto run = box_.Run({"create", "-m2", "setup program.exe", "a.txt", "b.dat"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "sfxtool: setup program.exe: shipped under the DOS name SETUP_PR.EXE\n");
  EXPECT_EQ(ArchiveOf("setup program.exe", "SETUP_PR.EXE"),
            Concat({kStoredMembers, {0x1A, 0x00, 0xFE, 0x00}}));
}

TEST_F(CreateTest, StrictNamesRefusesEveryBadNameInOneMessage) {
  box_.Write("long-name.txt", "x");
  box_.Write("one/x.txt", "1");
  box_.Write("two/X.TXT", "2");
  box_.Write("a b.txt", "3");
  auto run = box_.Run({"create", "--strict-names", "out.exe", "long-name.txt", "a.txt",
                       "one/x.txt", "two/X.TXT", "a b.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "sfxtool: long-name.txt: cannot be a member: not an 8.3 name (1 to 8 characters, "
            "optionally a dot and 1 to 3 more)\n"
            "sfxtool: two/X.TXT: its DOS name X.TXT is also that of one/x.txt\n"
            "sfxtool: a b.txt: cannot be a member: U+0020 ( ) is not allowed in a DOS name\n");
  EXPECT_FALSE(std::filesystem::exists(box_.Path("out.exe")));
}

struct RefusalCase {
  std::vector<std::string> args;
  std::string message;  // all of stderr
};

TEST_F(CreateTest, RefusesBadInputWithAMessageAndLeavesNoOutput) {
  box_.Write("long-name.txt", "x");
  box_.Write("one/x.txt", "1");
  box_.Write("two/X.TXT", "2");
  box_.Write("euro.txt", "5 \xE2\x82\xAC");
  box_.Write("nul.txt", std::string("a\0b", 3));
  box_.Write("fake-stub", "no tag in here");
  box_.Write("big.bin", "");
  std::filesystem::resize_file(box_.Path("big.bin"), 30081024);  // sparse: one byte too many
  const RefusalCase cases[] = {
      {{"create", "out.exe", "missing.txt"}, "sfxtool: missing.txt: No such file or directory\n"},
      // Every input is checked before any is named or packed.
      {{"create", "out.exe", "long-name.txt", "a.txt", "missing.txt"},
       "sfxtool: missing.txt: No such file or directory\n"},
      {{"create", "out.exe", "a.txt", "/dev/null"}, "sfxtool: /dev/null: not a regular file\n"},
      {{"create", "--comment-file", "gone.txt", "out.exe", "missing.txt", "a.txt", "/dev/null",
        "lost.txt"},
       "sfxtool: missing.txt: No such file or directory\nsfxtool: /dev/null: not a regular file\n"
       "sfxtool: lost.txt: No such file or directory\nsfxtool: gone.txt: No such file or directory\n"},
      {{"create", "--member-comment-file", "a.txt=gone.txt", "out.exe", "long-name.txt", "a.txt"},
       "sfxtool: gone.txt: No such file or directory\n"},
      {{"create", "out.exe", "a.txt", "big.bin"},
       "sfxtool: big.bin: 30081024 bytes, larger than 30081023 bytes, the most a member can "
       "hold\n"},
      {{"create", "--rename", "--strict-names", "out.exe", "a.txt"},
       "sfxtool: give --rename or --strict-names, not both\n"},
      {{"create", "--strict-names", "out.exe", "long-name.txt"},
       "sfxtool: long-name.txt: cannot be a member: not an 8.3 name (1 to 8 characters, optionally "
       "a dot and 1 to 3 more)\n"},
      {{"create", "--strict-names", "out.exe", "one/x.txt", "two/X.TXT"},
       "sfxtool: two/X.TXT: its DOS name X.TXT is also that of one/x.txt\n"},
      {{"create", "--member-comment", "c.txt=hi", "out.exe", "a.txt"},
       "sfxtool: --member-comment c.txt: no member of that name\n"},
      {{"create", "--member-comment", "a.txt=1", "--member-comment", "A.TXT=2", "out.exe", "a.txt"},
       "sfxtool: a.txt: given more than one member comment\n"},
      {{"create", "--comment-file", "euro.txt", "out.exe", "a.txt"},
       "sfxtool: euro.txt: U+20AC (\xE2\x82\xAC) has no code page 437 form\n"},
      {{"create", "--comment-file", "nul.txt", "out.exe", "a.txt"},
       "sfxtool: nul.txt: a comment cannot hold a NUL character\n"},
      {{"create", "--comment", "a", "--comment-file", "nul.txt", "out.exe", "a.txt"},
       "sfxtool: give --comment or --comment-file, not both\n"},
      {{"create", "-m", "5", "out.exe", "a.txt"},
       "sfxtool: unknown method 5 (see sfxtool create --help)\n"},
      {{"create", "-m", "8", "--max-bits", "14", "out.exe", "a.txt"},
       "sfxtool: --max-bits must be 9 to 13, not 14\n"},
      {{"create", "--bogus", "out.exe", "a.txt"},
       "sfxtool: unknown option --bogus (see sfxtool create --help)\n"},
      {{"create", "out.exe"},
       "sfxtool: create needs OUT and at least one FILE (see sfxtool create --help)\n"},
      {{"create", "--strict-names", "setup-program.exe", "a.txt"},
       "sfxtool: setup-program.exe: not an 8.3 name (1 to 8 characters, optionally a dot and 1 "
       "to 3 more); give the self-extracting file's DOS name with --self-name\n"},
      {{"create", "--self-name", "a+b.exe", "out.exe", "a.txt"},
       "sfxtool: --self-name a+b.exe: U+002B (+) is not allowed in a DOS name\n"},
      {{"create", "--archive-only", "--self-name", "x.exe", "out.arc", "a.txt"},
       "sfxtool: --archive-only writes no stub; --stub, --for and --self-name do not apply\n"},
      {{"create", "--stub", "fake-stub", "out.exe", "a.txt"},
       "sfxtool: fake-stub: not a stub: its fields tag is missing or occurs more than once\n"},
  };
  std::set<std::string> before = box_.Files();
  for (const RefusalCase& c : cases) {
    auto run = box_.Run(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(box_.Files(), before) << c.message;
  }
}

TEST_F(CreateTest, ReplacesOnlyAnEarlierOutputAndNeverAnInput) {
  box_.Write("notes.txt", "notes");
  std::filesystem::create_hard_link(box_.Path("a.txt"), box_.Path("same.txt"));
  const RefusalCase cases[] = {
      {{"create", "notes.txt", "a.txt"},  // OUT forgotten
       "sfxtool: notes.txt: exists and is not an archive; give -f to replace it\n"},
      {{"create", "a.txt", "a.txt"},
       "sfxtool: a.txt: is both the output and an input; give another OUT\n"},
      {{"create", "-f", "same.txt", "b.dat", "a.txt"},  // the same file by another name
       "sfxtool: a.txt: is both the output and an input; give another OUT\n"},
  };
  std::set<std::string> before = box_.Files();
  for (const RefusalCase& c : cases) {
    auto run = box_.Run(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
  }
  EXPECT_EQ(box_.Files(), before);
  EXPECT_EQ(tool_test::ReadText(box_.Path("notes.txt")), "notes");
  EXPECT_EQ(tool_test::ReadText(box_.Path("a.txt")), "hello\n");

  // A build that runs twice replaces its own output, plain or self-extracting, without -f.
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(box_.Run({"create", "out.exe", "a.txt"}).status, 0);
    EXPECT_EQ(box_.Run({"create", "--archive-only", "out.arc", "a.txt"}).status, 0);
  }
  auto forced = box_.Run({"create", "--force", "--archive-only", "notes.txt", "a.txt"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadBytes(box_.Path("notes.txt")), ReadBytes(box_.Path("out.arc")));
}

TEST_F(CreateTest, LeavesAnEarlierOutputInsideADirectoryOutOfTheMembers) {
  box_.Write("tree/c.txt", "c");
  ASSERT_EQ(box_.Run({"create", "-r", "--archive-only", "tree/out.arc", "tree"}).status, 0);
  auto again = box_.Run({"create", "-r", "--archive-only", "tree/out.arc", "tree"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "sfxtool: tree/out.arc: the output, left out of the members\n");
  EXPECT_EQ(MemberNames(ReadBytes(box_.Path("tree/out.arc"))), std::vector<std::string>{"C.TXT"});
}

TEST_F(CreateTest, KeepsAnExistingOutputWhenItFails) {
  box_.Write("out.exe", "previous");
  auto run = box_.Run({"create", "out.exe", "a.txt", "missing.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(tool_test::ReadText(box_.Path("out.exe")), "previous");
  EXPECT_EQ(box_.Files(), (std::set<std::string>{"a.txt", "b.dat", "out.exe"}));
}

TEST_F(CreateTest, ReportsAnOutputItCannotWrite) {
  auto run = box_.Run({"create", "no/such/dir/out.exe", "a.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "sfxtool: no/such/dir/out.exe: No such file or directory\n");
}

TEST(SfxtoolUsage, AnswersHelpAndVersionAndRefusesUnknownCommands) {
  ToolSandbox box;
  for (const char* command : {"create", "attach", "list", "test", "extract"}) {
    auto run = box.Run({command, "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr(std::string("usage: sfxtool ") + command));
  }
  auto version = box.Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, HasSubstr("sfxtool "));
  auto unknown = box.Run({"pack"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "sfxtool: unknown command pack (see sfxtool --help)\n");
  EXPECT_EQ(box.Run({}).status, 2);
}

}  // namespace
}  // namespace sfx
