#include <gtest/gtest.h>

#include "pack/archive_writer.h"
#include "pack/stub_image.h"
#include "sfxtool/json_value.h"
#include "sfxtool/tool_runner.h"

namespace sfx {
namespace {

using tool_test::Bytes;
using tool_test::JsonArray;
using tool_test::JsonValue;
using tool_test::ParseJson;
using tool_test::ReadBytes;
using tool_test::ToolSandbox;
using tool_test::WriteBytes;

ArchiveMember Member(uint8_t method, const std::string& name, size_t packed, uint32_t expanded,
                     uint16_t crc) {
  // 1980-01-01 00:00:00 and 2107-12-31 23:59:58 are the ends of what the fields hold.
  MemberFields header{method, name, static_cast<uint32_t>(packed), 0x0021, 0x0000, crc, expanded};
  if (method == 11) {
    header.date = 0xFF9F;
    header.time = 0xBF7D;
  }
  return {header, Bytes(packed, 0x55), std::nullopt};
}

TEST(ListCommand, ShowsEveryMethodSizeRatioDateTimeAndCrcOfAPlainArchive) {
  ToolSandbox box;
  Archive archive;
  archive.members = {Member(3, "RUN.TXT", 50, 200, 0x00AB), Member(8, "LZW8.BIN", 3, 0, 0),
                     Member(9, "LZW9", 1, 3, 0xFFFF), Member(10, "CAF\x82.DAT", 2, 3, 0x1234),
                     Member(11, "WINDOW.X", 7, 9, 0xBEEF), Member(6, "OLD.ARC", 1, 1, 1)};
  WriteBytes(box.Path("plain.arc"), WriteArchive(archive));
  auto run = box.Run({"list", "plain.arc"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Name          Method              Packed    Expanded  Ratio  Date        Time      CRC\n"
            "RUN.TXT        3 run                  50         200    25%  1980-01-01  00:00:00  00AB\n"
            "LZW8.BIN       8 lzw+run               3           0      -  1980-01-01  00:00:00  0000\n"
            "LZW9           9 lzw                   1           3    33%  1980-01-01  00:00:00  FFFF\n"
            "CAF\xC3\xA9.DAT      10 dict                  2           3    67%  1980-01-01  00:00:00  1234\n"
            "WINDOW.X      11 window                7           9    78%  2107-12-31  23:59:58  BEEF\n"
            "OLD.ARC        6 unsupported           1           1   100%  1980-01-01  00:00:00  0001\n"
            "6 members                             64         216    30%\n");
}

class ListSelfExtractingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box_.Write("a.txt", "hello\n");
    box_.Write("b.dat", "world world\n");
    box_.Write("about.txt", "Gr\xC3\xBC\xC3\x9F" "e\nfrom us\r\n");
    auto run = box_.Run({"create", "-m", "2", "--member-comment-file", "a.txt=about.txt", "--comment",
                         "Hi\nthere", "--member-comment", "b.dat=\xC3\xA9", "out.exe", "a.txt",
                         "b.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    file_ = ReadBytes(box_.Path("out.exe"));
  }

  ToolSandbox box_;
  Bytes file_;
};

const char kListing[] =
    "Hi\n"
    "there\n"
    "\n"
    "Name          Method              Packed    Expanded  Ratio  Date        Time      CRC\n"
    "A.TXT          2 stored                6           6   100%  2021-03-04  05:06:06  5A34\n"
    "  Gr\xC3\xBC\xC3\x9F" "e\n"
    "  from us\n"
    "\n"
    "B.DAT          2 stored               12          12   100%  2021-03-04  05:06:06  77AD\n"
    "  \xC3\xA9\n"
    "2 members                             18          18   100%\n";

TEST_F(ListSelfExtractingTest, ShowsTheCommentsInUtf8AroundTheMembers) {
  auto run = box_.Run({"list", "out.exe"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kListing);
}

TEST_F(ListSelfExtractingTest, JsonHoldsTheSameListingForScripts) {
  auto run = box_.Run({"list", "--json", "out.exe"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  JsonValue listing = ParseJson(run.out);
  EXPECT_EQ(listing["file"].String(), "out.exe");
  EXPECT_EQ(listing["kind"].String(), "self-extracting");
  EXPECT_EQ(listing["archiveOffset"].Number(), ReadBytes(SFX_STUB_PATH).size());
  EXPECT_EQ(listing["selfName"].String(), "OUT.EXE");
  EXPECT_EQ(listing["comment"].String(), "Hi\nthere");
  EXPECT_TRUE(listing["damage"].Array().empty());
  const JsonArray& members = listing["members"].Array();
  ASSERT_EQ(members.size(), 2u);
  const JsonValue& a = members[0];
  EXPECT_EQ(a["name"].String(), "A.TXT");
  EXPECT_EQ(a["method"].Number(), 2);
  EXPECT_EQ(a["methodName"].String(), "stored");
  EXPECT_EQ(a["packedSize"].Number(), 6);
  EXPECT_EQ(a["expandedSize"].Number(), 6);
  EXPECT_EQ(a["ratio"].Number(), 100);
  EXPECT_EQ(a["date"].String(), "2021-03-04");
  EXPECT_EQ(a["time"].String(), "05:06:06");
  EXPECT_EQ(a["crc"].String(), "5A34");
  EXPECT_EQ(a["comment"].String(), "Gr\xC3\xBC\xC3\x9F" "e\nfrom us\n");
  EXPECT_EQ(members[1]["comment"].String(), "\xC3\xA9");
}

TEST(ListCommand, JsonEscapesNamesAndCommentsAndCarriesTheDamage) {
  ToolSandbox box;
  Archive archive;
  archive.comment = "say \"hi\"\\\t\x01";
  archive.members = {Member(2, "\"Q\".TXT", 0, 0, 0)};
  Bytes bytes = WriteArchive(archive);
  bytes.resize(bytes.size() - 2);  // the closing record replaced by bytes no record begins with
  const size_t damagedAt = bytes.size();
  bytes.insert(bytes.end(), 8, 'X');
  WriteBytes(box.Path("plain.arc"), bytes);
  auto run = box.Run({"list", "--json", "plain.arc"});
  EXPECT_EQ(run.status, 1);
  JsonValue listing = ParseJson(run.out);
  EXPECT_EQ(listing["kind"].String(), "archive");
  EXPECT_EQ(listing["archiveOffset"].Number(), 0);
  EXPECT_TRUE(listing["selfName"].IsNull());
  EXPECT_EQ(listing["comment"].String(), "say \"hi\"\\\t\x01");
  EXPECT_EQ(listing["members"][0]["name"].String(), "\"Q\".TXT");
  EXPECT_TRUE(listing["members"][0]["ratio"].IsNull());
  EXPECT_TRUE(listing["members"][0]["comment"].IsNull());
  ASSERT_EQ(listing["damage"].Array().size(), 1u);
  EXPECT_EQ(listing["damage"][0].String(),
            "bad extended record at offset " + std::to_string(damagedAt) + ", the records behind it are not read");
  EXPECT_EQ("sfxtool: plain.arc: " + listing["damage"][0].String() + "\n", run.err);
}

TEST_F(ListSelfExtractingTest, ListsWhatIsLeftOfACutFileAndReportsTheDamage) {
  file_.resize(file_.size() - 60);  // into the packed data of B.DAT
  WriteBytes(box_.Path("cut.exe"), file_);
  auto run = box_.Run({"list", "cut.exe"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "sfxtool: cut.exe: B.DAT: packed data cut short, 6 of 12 bytes\n");
  EXPECT_EQ(run.out,
            "Name          Method              Packed    Expanded  Ratio  Date        Time      CRC\n"
            "A.TXT          2 stored                6           6   100%  2021-03-04  05:06:06  5A34\n"
            "B.DAT          2 stored               12          12   100%  2021-03-04  05:06:06  77AD\n"
            "2 members                             18          18   100%\n");
}

TEST_F(ListSelfExtractingTest, RefusesAnArchiveOffsetThatPointsPastTheEnd) {
  size_t tag = *FindStubFields(ReadBytes(SFX_STUB_PATH));
  SetStubFields(file_, tag, static_cast<uint32_t>(file_.size() + 1), "OUT.EXE");
  WriteBytes(box_.Path("bad.exe"), file_);
  auto run = box_.Run({"list", "bad.exe"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "sfxtool: bad.exe: damaged self-extracting file: ArchiveOffset " +
                         std::to_string(file_.size() + 1) + " does not point behind the stub\n");
}

TEST(ListCommand, RefusesFilesItCannotUse) {
  ToolSandbox box;
  box.Write("text.txt", "just text");
  // A data file that happens to hold 1Ah and bytes that pass the header test (method 4, a name
  // of control bytes, packed data that fit) but nothing an archive would have behind them.
  box.Write("magic.db", std::string("data\x1A\x04\x01\x02", 8) + std::string(11, '\0') +
                            std::string("\x04\0\0\0\0\0\0\0\0\0\x04\0\0\0more data", 23));
  // The shape of a compiled terminfo entry: 1Ah 01h, then sizes and names that read as a header of
  // method 1 named "I" whose expanded size is text.
  box.Write("xterm", std::string("\x1A\x01I\0\x1D\0\x1F\0i\x01\x19\x04", 12) +
                         "Eterm|Eterm-color|Eterm with xterm-style color support" +
                         std::string(40, '\x01'));
  box.Write("hello", "\x1Ahello world");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"list", "text.txt"}, "sfxtool: text.txt: neither an archive nor a self-extracting file\n"},
      {{"list", "magic.db"}, "sfxtool: magic.db: neither an archive nor a self-extracting file\n"},
      {{"test", "magic.db"}, "sfxtool: magic.db: neither an archive nor a self-extracting file\n"},
      {{"list", "xterm"}, "sfxtool: xterm: neither an archive nor a self-extracting file\n"},
      {{"test", "xterm"}, "sfxtool: xterm: neither an archive nor a self-extracting file\n"},
      {{"extract", "xterm"}, "sfxtool: xterm: neither an archive nor a self-extracting file\n"},
      {{"list", "hello"}, "sfxtool: hello: neither an archive nor a self-extracting file\n"},
      {{"extract", "hello"}, "sfxtool: hello: neither an archive nor a self-extracting file\n"},
      {{"list", "missing"}, "sfxtool: missing: No such file or directory\n"},
      {{"list", "."}, "sfxtool: .: not a regular file\n"},
      {{"list"}, "sfxtool: list needs one FILE (see sfxtool list --help)\n"},
  };
  for (const Case& c : cases) {
    auto run = box.Run(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

// Compiled terminfo entries begin with 1Ah, as a plain archive does, and are found on most systems.
TEST(ListCommand, RefusesTheTerminfoEntriesOfThisMachine) {
  std::vector<std::filesystem::path> entries;
  for (const char* root : {"/usr/share/terminfo", "/lib/terminfo"}) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator walk(root, error), end;
         !error && walk != end; walk.increment(error)) {
      if (walk->is_regular_file(error)) entries.push_back(walk->path());
    }
  }
  if (entries.empty()) GTEST_SKIP() << "no terminfo entries in /usr/share/terminfo or /lib/terminfo";
  ToolSandbox box;
  for (const auto& entry : entries) {
    auto run = box.Run({"list", entry.string()});
    EXPECT_EQ(run.status, 2) << entry;
    EXPECT_EQ(run.err, "sfxtool: " + entry.string() +
                           ": neither an archive nor a self-extracting file\n");
  }
}

}  // namespace
}  // namespace sfx
