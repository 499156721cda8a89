#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstring>

#include "sfxtool/archive_fixture.h"
#include "sfxtool/json_value.h"
#include "sfxtool/tool_runner.h"
#include "support/byte_images.h"

namespace sfx {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using tool_test::Bytes;
using tool_test::ReadBytes;
using tool_test::ToolSandbox;
using tool_test::WriteBytes;

namespace fs = std::filesystem;

const tool_test::NamedContents kMembers = {{"README.TXT", "read me\r\n"}, {"DATA.BIN", std::string(3000, 'd')}};

// A DOS program whose header gives an image of 2 pages with 64 bytes used in the last: 576 bytes.
Bytes DosProgram() { return test::DosProgram(2, 64, 576, 0xCC); }

// A file at name below the sandbox's work directory, with the folders it lies in.
void Put(const ToolSandbox& box, const std::string& name, const Bytes& bytes) {
  fs::create_directories(box.Path(name).parent_path());
  WriteBytes(box.Path(name), bytes);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// list --json's object on one line: its line breaks are the only whitespace outside strings.
std::string OnOneLine(std::string listed) {
  listed = Replaced(listed, ",\n  ", ", ");
  listed = Replaced(listed, ",\n ", ", ");
  listed = Replaced(listed, "[\n  ", "[");
  listed = Replaced(listed, "\n ]", "]");
  return listed.substr(0, listed.size() - 1);
}

bool WindowsStubBuilt() { return fs::exists(fs::path(SFXTOOL_PATH).parent_path() / "sfxstub-win64.exe"); }

// Every kind of file that holds an archive, made by create or put together here, under names that
// say nothing of it, among files that hold none.
class ScanTree : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("in/a.txt", "hello\n");
    box_.Write("in/b.dat", std::string(5000, 'b'));
    Make({"create", "tree/m/deep/er/setup", "in/a.txt", "in/b.dat"}, "tree/m/deep/er/setup", "self-extracting");
    Make({"create", "--for", "dos", "tree/Z.jpg", "in/a.txt"}, "tree/Z.jpg", "self-extracting");
    if (WindowsStubBuilt()) {
      Make({"create", "--for", "windows", "tree/m/w.txt", "in/b.dat"}, "tree/m/w.txt", "self-extracting");
    }
    Make({"create", "--archive-only", "tree/a.b", "in/a.txt"}, "tree/a.b", "archive");
    Put(box_, "tree/m/game", test::Concat({DosProgram(), tool_test::PlainArchive(kMembers)}));
    expected_.push_back({"tree/m/game", "dos-executable"});
    Put(box_, "tree/a/found", test::Concat({Bytes(333, 'j'), tool_test::PlainArchive(kMembers, 11)}));
    expected_.push_back({"tree/a/found", "found-by-header"});
    // Files that hold none: text, a compiled terminfo entry, an empty file, a program.
    box_.Write("tree/notes.txt", "nothing here\n");
    Put(box_, "tree/m/xterm", Bytes{0x1A, 0x01, 0x30, 0x00, 0x26, 0x00, 0x0F, 0x00, 0x9D, 0x01});
    box_.Write("tree/a/empty", "");
    fs::copy_file(SFXTOOL_PATH, box_.Path("tree/m/sfxtool"));
    // The walk's order: by the names of the folders on the way, then the file's own name.
    std::sort(expected_.begin(), expected_.end(), [](const auto& a, const auto& b) {
      auto parts = [](const std::string& text) {
        fs::path path(text);
        return std::vector<fs::path>(path.begin(), path.end());
      };
      return parts(a.first) < parts(b.first);
    });
  }

  void Make(const std::vector<std::string>& args, const std::string& path, const std::string& kind) {
    fs::create_directories(box_.Path(path).parent_path());
    auto run = box_.Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    expected_.push_back({path, kind});
  }

  ToolSandbox box_;
  std::vector<std::pair<std::string, std::string>> expected_;  // path and kind, in walk order
};

TEST_F(ScanTree, FindsEveryArchiveWhereverItLiesInTheOrderOfASortedWalkAtAnyJobCount) {
  auto run = box_.Run({"scan", "-r", "--json", "tree"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::pair<std::string, std::string>> found;
  for (const std::string& line : Lines(run.out)) {
    auto object = tool_test::ParseJson(line);
    found.push_back({object["path"].String(), object["kind"].String()});
  }
  EXPECT_EQ(found, expected_);
  size_t files = expected_.size() + 4;
  EXPECT_EQ(run.err, "sfxtool: " + std::to_string(files) + " files looked at, " +
                         std::to_string(expected_.size()) + " archives found, 0 damaged\n");
  for (const char* jobs : {"1", "3", "64"}) {
    EXPECT_EQ(box_.Run({"scan", "-r", "--json", "-j", jobs, "tree"}).out, run.out) << jobs;
  }
}

TEST_F(ScanTree, WritesListsObjectOnOneLineWithThePath) {
  auto run = box_.Run({"scan", "-r", "--json", "tree"});
  auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), expected_.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& path = expected_[i].first;
    std::string listed = OnOneLine(box_.Run({"list", "--json", path}).out);
    EXPECT_EQ(lines[i], listed.substr(0, listed.size() - 1) + ", \"path\": \"" + path + "\"}");
  }
}

TEST_F(ScanTree, LooksOnlyAtANamedFoldersOwnFilesWithoutRecursion) {
  auto run = box_.Run({"scan", "tree/m", "tree/a.b"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> expected = {"tree/m/game: dos-executable at 576, 2 members"};
  if (WindowsStubBuilt()) {
    // A self-extracting file's archive begins right behind its stub.
    const auto stubSize = fs::file_size(fs::path(SFXTOOL_PATH).parent_path() / "sfxstub-win64.exe");
    expected.push_back("tree/m/w.txt: self-extracting at " + std::to_string(stubSize) + ", 1 member");
  }
  expected.push_back("tree/a.b: archive at 0, 1 member");
  EXPECT_EQ(Lines(run.out), expected);
}

TEST(ScanCommand, PrintsALinePerArchiveWithItsDamageAndWithTestEachMembersResult) {
  ToolSandbox box;
  Bytes sound = tool_test::PlainArchive(kMembers);
  Put(box, "t/sound.arc", sound);
  Bytes badCrc = sound;
  badCrc[tool_test::PackedDataOffset(sound, 0)] ^= 0x01;
  Put(box, "t/bad-crc.arc", badCrc);
  Put(box, "t/cut.arc", Bytes(sound.begin(), sound.end() - 100));

  auto listed = box.Run({"scan", "t"});
  EXPECT_EQ(listed.status, 1);
  auto lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 3u) << listed.out;
  EXPECT_EQ(lines[0], "t/bad-crc.arc: archive at 0, 2 members");
  EXPECT_THAT(lines[1], StartsWith("t/cut.arc: archive at 0, 2 members, damaged (DATA.BIN: "));
  EXPECT_EQ(lines[2], "t/sound.arc: archive at 0, 2 members");
  EXPECT_EQ(listed.err, "sfxtool: 3 files looked at, 3 archives found, 1 damaged\n");

  auto tested = box.Run({"scan", "--test", "t"});
  EXPECT_EQ(tested.status, 1);
  lines = Lines(tested.out);
  ASSERT_EQ(lines.size(), 3u) << tested.out;
  EXPECT_THAT(lines[0], StartsWith("t/bad-crc.arc: archive at 0, 2 members, tested: README.TXT FAILED ("));
  EXPECT_THAT(lines[0], HasSubstr("), DATA.BIN ok"));
  EXPECT_EQ(lines[2], "t/sound.arc: archive at 0, 2 members, tested: README.TXT ok, DATA.BIN ok");
  EXPECT_EQ(tested.err, "sfxtool: 3 files looked at, 3 archives found, 2 damaged\n");

  auto json = box.Run({"scan", "--test", "--json", "t/bad-crc.arc", "t/sound.arc"});
  auto bad = tool_test::ParseJson(Lines(json.out)[0]);
  EXPECT_THAT(bad["members"][0]["test"].String(), StartsWith("FAILED: "));
  EXPECT_EQ(bad["members"][1]["test"].String(), "ok");
  auto good = tool_test::ParseJson(Lines(json.out)[1]);
  EXPECT_EQ(good["members"][0]["test"].String(), "ok");

  auto soundOnly = box.Run({"scan", "--test", "t/sound.arc"});
  EXPECT_EQ(soundOnly.status, 0);
}

// Cut short inside the stub: the tag and the fields are there, the archive they point to is not.
TEST(ScanCommand, ReportsASelfExtractingFileCutShortAsDamaged) {
  ToolSandbox box;
  box.Write("a.txt", "hello\n");
  ASSERT_EQ(box.Run({"create", "setup", "a.txt"}).status, 0);
  Bytes made = ReadBytes(box.Path("setup"));
  size_t stubSize = ReadBytes(SFX_STUB_PATH).size();
  Put(box, "t/setup", Bytes(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(stubSize) - 10));
  auto run = box.Run({"scan", "t"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "sfxtool: t/setup: damaged self-extracting file: ArchiveOffset " + std::to_string(stubSize) +
                         " does not point behind the stub\n"
                         "sfxtool: 1 file looked at, 1 archive found, 1 damaged\n");
}

TEST(ScanCommand, NeverFollowsALinkAndPassesOverPipes) {
  ToolSandbox box;
  Put(box, "elsewhere/x.arc", tool_test::PlainArchive(kMembers));
  fs::create_directories(box.Path("t"));
  fs::create_symlink(box.Path("elsewhere/x.arc"), box.Path("t/file-link"));
  fs::create_directory_symlink(box.Path("elsewhere"), box.Path("t/folder-link"));
  fs::create_directory_symlink(box.Path("elsewhere"), box.Path("named-link"));
  ASSERT_EQ(mkfifo(box.Path("t/pipe").c_str(), 0600), 0);
  auto run = box.Run({"scan", "-r", "t", "named-link"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "sfxtool: 0 files looked at, 0 archives found, 0 damaged\n");
}

TEST(ScanCommand, StaysOnTheNamedFoldersDeviceUnlessAsked) {
  ToolSandbox box;
  fs::create_directories(box.Path("t/mounted"));
  if (mount("scan-test", box.Path("t/mounted").c_str(), "tmpfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  Put(box, "t/mounted/x.arc", tool_test::PlainArchive(kMembers));
  auto within = box.Run({"scan", "-r", "t"});
  auto across = box.Run({"scan", "-r", "--cross-devices", "t"});
  umount(box.Path("t/mounted").c_str());
  EXPECT_EQ(within.out, "");
  EXPECT_EQ(across.out, "t/mounted/x.arc: archive at 0, 2 members\n");
}

// The bytes of a name that are not UTF-8 come out as Python's surrogateescape and json.dumps write
// them; a well-formed character stays as it is.
TEST(ScanCommand, WritesTheBytesOfAPathThatAreNotUtf8AsLoneSurrogates) {
  const std::pair<std::string, std::string> kCases[] = {
      {"caf\xC3\xA9", "caf\xC3\xA9"},                 // é, two bytes
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},       // four bytes
      {"caf\xE9", "caf\\udce9"},                      // Latin-1 é
      {"\xC0\x80", "\\udcc0\\udc80"},                 // an overlong NUL
      {"\xED\xA0\x80", "\\udced\\udca0\\udc80"},      // an encoded surrogate
      {"\xE2\x82" "A", "\\udce2\\udc82A"},            // cut short
      {"\xF4\x90\x80\x80", "\\udcf4\\udc90\\udc80\\udc80"},  // beyond U+10FFFF
      {"a\tb\\\"", "a\\tb\\\\\\\""},
  };
  ToolSandbox box;
  Bytes archive = tool_test::PlainArchive(kMembers);
  std::string expected;
  std::vector<std::string> names;
  for (const auto& [name, json] : kCases) names.push_back(name);
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  for (size_t i : order) {
    Put(box, "t/" + names[i], archive);
    expected += "\"t/" + kCases[i].second + "\"\n";
  }
  auto run = box.Run({"scan", "--json", "t"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string paths;
  for (const std::string& line : Lines(run.out)) {
    size_t at = line.find(", \"path\": ");
    paths += line.substr(at + 10, line.size() - at - 11) + "\n";
    EXPECT_THAT(line, StartsWith("{\"file\": " + line.substr(at + 10, line.size() - at - 11) + ", "));
  }
  EXPECT_EQ(paths, expected);
}

// The walk's own reports may be printed before any worker has come by them.
TEST(ScanCommand, TellsOfAPathItCannotReadAndGoesOn) {
  ToolSandbox box;
  Put(box, "x.arc", tool_test::PlainArchive(kMembers));
  for (const char* jobs : {"1", "8"}) {
    auto run = box.Run({"scan", "-j", jobs, "missing", "gone", "x.arc", "lost", "x.arc"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "x.arc: archive at 0, 2 members\nx.arc: archive at 0, 2 members\n");
    EXPECT_EQ(run.err,
              "sfxtool: missing: No such file or directory\n"
              "sfxtool: gone: No such file or directory\n"
              "sfxtool: lost: No such file or directory\n"
              "sfxtool: 2 files looked at, 2 archives found, 0 damaged\n");
  }
}

TEST(ScanCommand, RefusesBadUsage) {
  ToolSandbox box;
  const std::pair<std::vector<std::string>, std::string> kCases[] = {
      {{"scan"}, "sfxtool: scan needs a PATH (see sfxtool scan --help)\n"},
      {{"scan", "-j", "0", "."}, "sfxtool: --jobs needs a number from 1 to 1024, not 0\n"},
      {{"scan", "-j", "2x", "."}, "sfxtool: --jobs needs a number from 1 to 1024, not 2x\n"},
  };
  for (const auto& [args, err] : kCases) {
    auto run = box.Run(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, err);
  }
  auto help = box.Run({"scan", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, StartsWith("usage: sfxtool scan [OPTION]... PATH...\n"));
}

// Programs that carry the stub's code or search for its tag hold no archive: the bare stubs as
// installed, and sfxtool itself.
TEST(ScanCommand, FindsNoArchiveInTheBuildsOwnPrograms) {
  ToolSandbox box;
  fs::path built = fs::path(SFXTOOL_PATH).parent_path();
  std::vector<std::string> args = {"scan", SFXTOOL_PATH, SFX_STUB_PATH, (built / "sfxstub-dos.exe").string()};
  if (WindowsStubBuilt()) args.push_back((built / "sfxstub-win64.exe").string());
  for (const char* library : {"libsfxcore.a", "libsfxpack.a", "libsfxhost.a"}) {
    args.push_back((built / library).string());
  }
  auto run = box.Run(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace sfx
