// The library's C interface over archives made here: the openers, the kinds, the listing, the
// expansion to each kind of output with the CRC checked, the walk's damage and messages, and the
// handles' independence.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pack/archive_writer.h"
#include "pack/encoder.h"
#include "pack/pack_member.h"
#include "pack/self_extracting.h"
#include "sfx.h"
#include "support/archive_builder.h"
#include "support/stub_run.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sfx::test::ArchiveBuilder;
using sfx::test::TestMember;

const std::string kText = "The quick brown fox jumps over the lazy dog, again and again and again.\n";

Bytes Packed(const std::vector<std::pair<std::string, std::string>>& members, uint8_t method,
             const std::string& comment = "") {
  auto encoder = sfx::MakeEncoder(method);
  sfx::Archive archive;
  if (!comment.empty()) archive.comment = comment;
  for (const auto& [name, contents] : members) {
    archive.members.push_back(sfx::PackMember(name, {0x5264, 0x28C3}, Bytes(contents.begin(), contents.end()), *encoder));
  }
  return sfx::WriteArchive(archive);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Handle {
  sfx_archive* archive = nullptr;
  int code = -1;
  explicit Handle(const Bytes& bytes) { code = sfx_open_memory(bytes.data(), bytes.size(), &archive); }
  ~Handle() { sfx_close(archive); }
};

std::string Extracted(sfx_archive* archive, size_t index, int* code = nullptr) {
  std::string out;
  int result = sfx_member_extract(archive, index, [](void* context, const void* data, size_t size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
    return 0;
  }, &out);
  if (code != nullptr) *code = result;
  return out;
}

TEST(Libsfx, KindsAndOffsetsOfEachWayAnArchiveIsFound) {
  const Bytes archive = Packed({{"A.TXT", kText}}, 8);
  Bytes dosProgram = {'M', 'Z', 0x40, 0, 1, 0};  // 64 bytes of image in one page
  dosProgram.resize(64, 0);
  Bytes junk(300, 'j');
  struct Case {
    const char* name;
    Bytes front;
    int kind;
  } cases[] = {
      {"plain", {}, SFX_KIND_ARCHIVE},
      {"DOS program", dosProgram, SFX_KIND_DOS_EXECUTABLE},
      {"found by scanning", junk, SFX_KIND_FOUND_BY_HEADER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.front;
    file.insert(file.end(), archive.begin(), archive.end());
    Handle handle(file);
    ASSERT_EQ(handle.code, SFX_OK);
    EXPECT_EQ(sfx_kind(handle.archive), c.kind);
    EXPECT_EQ(sfx_archive_offset(handle.archive), c.front.size());
    EXPECT_EQ(sfx_member_count(handle.archive), 1u);
    EXPECT_EQ(Extracted(handle.archive, 0), kText);
  }
}

TEST(Libsfx, ASelfExtractingFileOfOursByItsStub) {
  const Bytes stub = ReadFile(SFX_STUB_PATH);
  const Bytes file = sfx::MakeSelfExtracting(stub, "GAME.EXE", Packed({{"A.TXT", kText}}, 11));
  Handle handle(file);
  ASSERT_EQ(handle.code, SFX_OK);
  EXPECT_STREQ(sfx_kind_name(sfx_kind(handle.archive)), "self-extracting");
  EXPECT_EQ(sfx_archive_offset(handle.archive), stub.size());
  EXPECT_STREQ(sfx_self_name(handle.archive), "GAME.EXE");
  EXPECT_EQ(Extracted(handle.archive, 0), kText);
}

TEST(Libsfx, NoArchiveIsAHandleOfKindNoneThatSaysWhy) {
  Handle text(sfx::test::Bytes("just some text, no archive in it\n"));
  EXPECT_EQ(text.code, SFX_E_NOT_ARCHIVE);
  ASSERT_NE(text.archive, nullptr);
  EXPECT_EQ(sfx_kind(text.archive), SFX_KIND_NONE);
  EXPECT_STREQ(sfx_message(text.archive), "neither an archive nor a self-extracting file");
  EXPECT_EQ(sfx_member_count(text.archive), 0u);

  // A stub whose ArchiveOffset points past the end of the file.
  Bytes stub = sfx::MakeSelfExtracting(ReadFile(SFX_STUB_PATH), "X.EXE", {});
  ASSERT_FALSE(stub.empty());
  stub.pop_back();
  Handle damaged(stub);
  EXPECT_EQ(damaged.code, SFX_E_BAD_OFFSET);
  EXPECT_NE(std::string(sfx_message(damaged.archive)).find("ArchiveOffset"), std::string::npos);
}

TEST(Libsfx, PathDescriptorAndMemoryOpenTheSameFile) {
  const Bytes archive = Packed({{"A.TXT", kText}, {"B.TXT", "bee"}}, 10, "hello\r\nworld");
  char path[] = "/tmp/libsfx_testXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
  lseek(fd, 5, SEEK_SET);
  sfx_archive* byPath = nullptr;
  sfx_archive* byFd = nullptr;
  ASSERT_EQ(sfx_open_path(path, &byPath), SFX_OK);
  ASSERT_EQ(sfx_open_fd(fd, &byFd), SFX_OK);
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 5) << "the descriptor stays where it stood";
  Handle inMemory(archive);
  for (sfx_archive* archive : {byPath, byFd, inMemory.archive}) {
    ASSERT_EQ(sfx_member_count(archive), 2u);
    EXPECT_STREQ(sfx_comment_utf8(archive), "hello\nworld");
    size_t size = 0;
    EXPECT_STREQ(sfx_comment(archive, &size), "hello\r\nworld");
    EXPECT_EQ(size, 12u);
    struct sfx_member_info info;
    ASSERT_EQ(sfx_member_info(archive, 1, &info), SFX_OK);
    EXPECT_STREQ(info.name, "B.TXT");
    EXPECT_EQ(info.method, 10u);
    EXPECT_EQ(info.expanded_size, 3u);
    EXPECT_EQ(info.dos_date, 0x5264);
    EXPECT_EQ(info.dos_time, 0x28C3);
    EXPECT_EQ(info.comment, nullptr);
    EXPECT_EQ(Extracted(archive, 1), "bee");
  }
  sfx_close(byPath);
  sfx_close(byFd);
  close(fd);
  unlink(path);
  sfx_archive* missing = nullptr;
  EXPECT_EQ(sfx_open_path("/nonexistent/archive", &missing), SFX_E_READ);
  EXPECT_EQ(missing, nullptr);
}

TEST(Libsfx, FilesTheOpenersCannotTake) {
  sfx_archive* archive = nullptr;
  EXPECT_EQ(sfx_open_path("/tmp", &archive), SFX_E_READ) << "a folder";
  EXPECT_EQ(sfx_open_fd(-1, &archive), SFX_E_READ);
  char path[] = "/tmp/libsfx_largeXXXXXX";
  int fd = mkstemp(path);
  ASSERT_EQ(ftruncate(fd, off_t{1} << 32), 0) << "a sparse file one byte beyond 4 GiB";
  EXPECT_EQ(sfx_open_fd(fd, &archive), SFX_E_TOO_LARGE);
  EXPECT_EQ(sfx_open_path(path, &archive), SFX_E_TOO_LARGE);
  EXPECT_EQ(archive, nullptr);
  close(fd);
  unlink(path);
}

TEST(Libsfx, APipeIsReadFromWhereItStands) {
  const Bytes archive = Packed({{"A.TXT", kText}}, 3);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    EXPECT_EQ(write(ends[1], archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
    close(ends[1]);
  });
  sfx_archive* opened = nullptr;
  EXPECT_EQ(sfx_open_fd(ends[0], &opened), SFX_OK);
  writer.join();
  close(ends[0]);
  EXPECT_EQ(Extracted(opened, 0), kText);
  EXPECT_EQ(sfx_member_extract_fd(opened, 0, ends[0]), SFX_E_WRITE) << "a closed descriptor";
  sfx_close(opened);
}

TEST(Libsfx, MemberFieldsOffsetsAndTimes) {
  TestMember bad;
  bad.name = "BADTIME";
  bad.packed = bad.expanded = sfx::test::Bytes("x");
  bad.date = 0x5A00;  // day 0
  ArchiveBuilder builder;
  builder.Stored("A.TXT", sfx::test::Bytes("aa")).Member(bad).EndMarker();
  builder.Comment(2, "second\r\n");
  Handle handle(builder.bytes());
  ASSERT_EQ(handle.code, SFX_OK);
  struct sfx_member_info first, second;
  ASSERT_EQ(sfx_member_info(handle.archive, 0, &first), SFX_OK);
  ASSERT_EQ(sfx_member_info(handle.archive, 1, &second), SFX_OK);
  EXPECT_EQ(first.offset, 0u);
  EXPECT_EQ(second.offset, 29u + 2u);
  EXPECT_STREQ(second.comment_utf8, "second\n");
  sfx_time time;
  ASSERT_EQ(sfx_member_time(handle.archive, 0, &time), SFX_OK);
  EXPECT_EQ(time.year, 2025);
  EXPECT_EQ(time.month, 1);
  EXPECT_EQ(time.day, 1);
  EXPECT_EQ(time.hour, 12);
  EXPECT_EQ(sfx_member_time(handle.archive, 1, &time), SFX_E_DAMAGED);
}

TEST(Libsfx, EveryOutputGetsTheBytesAndTheCrcDecidesTheOutcome) {
  const Bytes archive = Packed({{"A.TXT", kText}, {"B.TXT", std::string(5000, 'b')}}, 9);
  Handle handle(archive);
  std::string buffer(6000, 0);
  size_t written = 0;
  ASSERT_EQ(sfx_member_extract_buffer(handle.archive, 1, buffer.data(), buffer.size(), &written), SFX_OK);
  EXPECT_EQ(buffer.substr(0, written), std::string(5000, 'b'));
  EXPECT_EQ(sfx_member_extract_buffer(handle.archive, 1, buffer.data(), 100, &written), SFX_E_BUFFER);
  EXPECT_EQ(written, 5000u);

  char path[] = "/tmp/libsfx_outXXXXXX";
  int fd = mkstemp(path);
  ASSERT_EQ(sfx_member_extract_fd(handle.archive, 0, fd), SFX_OK);
  close(fd);
  const Bytes onDisk = ReadFile(path);
  unlink(path);
  EXPECT_EQ(std::string(onDisk.begin(), onDisk.end()), kText);

  int code = 0;
  sfx_member_extract(handle.archive, 0, [](void*, const void*, size_t) { return 1; }, nullptr);
  code = sfx_member_extract(handle.archive, 0, [](void*, const void*, size_t) { return 1; }, nullptr);
  EXPECT_EQ(code, SFX_E_WRITE);
}

TEST(Libsfx, ADamagedMemberFailsWithTheWalksWordsAndTheOthersStayGood) {
  TestMember wrongCrc;
  wrongCrc.name = "WRONG.TXT";
  wrongCrc.packed = wrongCrc.expanded = sfx::test::Bytes("data");
  wrongCrc.crcOverride = 0x1234;
  TestMember unknown;
  unknown.method = 7;
  unknown.name = "OLD.TXT";
  unknown.packed = unknown.expanded = sfx::test::Bytes("old");
  ArchiveBuilder builder;
  builder.Stored("GOOD.TXT", sfx::test::Bytes("good")).Member(wrongCrc).Member(unknown).EndMarker();
  Handle handle(builder.bytes());
  int codes[3] = {};
  EXPECT_EQ(sfx_test(handle.archive, codes), SFX_E_DAMAGED);
  EXPECT_EQ(codes[0], SFX_OK);
  EXPECT_EQ(codes[1], SFX_E_DAMAGED);
  EXPECT_EQ(codes[2], SFX_E_METHOD);
  EXPECT_STREQ(sfx_member_message(handle.archive, 1), "CRC mismatch, file damaged.");
  EXPECT_STREQ(sfx_member_message(handle.archive, 0), "");
  EXPECT_EQ(sfx_member_test(handle.archive, 1), SFX_E_DAMAGED);
  EXPECT_STREQ(sfx_message(handle.archive), "CRC mismatch, file damaged.");
  EXPECT_EQ(sfx_member_test(handle.archive, 0), SFX_OK);
  int code = 0;
  EXPECT_EQ(Extracted(handle.archive, 2, &code), "");
  EXPECT_EQ(code, SFX_E_METHOD);
}

// The listing is what the walk meets passing over every member: the headers it takes, the comments
// it shows and the damage on its way.
TEST(Libsfx, TheListingIsWhatTheWalkMeets) {
  using sfx::test::Bytes;
  struct Damage {
    int type;
    uint64_t offset;
    uint64_t skipped;
    std::string text;
  };
  struct Case {
    const char* what;
    ArchiveBuilder builder;
    size_t cut;  // bytes cut off the end
    std::vector<std::pair<std::string, uint64_t>> members;  // name, offset
    const char* comment;
    std::vector<const char*> memberComments;
    std::vector<Damage> damage;
  };
  auto ab = [] { return ArchiveBuilder().Stored("A.TXT", Bytes("aaaa")).Stored("B.TXT", Bytes("bbbbbbbb")); };
  const std::vector<std::pair<std::string, uint64_t>> both = {{"A.TXT", 0}, {"B.TXT", 33}};
  std::vector<Case> cases = {
      {"cut short inside the last member", ab(), 3, both, nullptr, {nullptr, nullptr},
       {{SFX_DAMAGE_CUT_SHORT, 33, 0, "B.TXT: packed data cut short, 5 of 8 bytes"}}},
      {"no end marker", ab(), 0, both, nullptr, {nullptr, nullptr},
       {{SFX_DAMAGE_NO_END_MARKER, 70, 0, "the archive ends at offset 70 without its end marker"}}},
      {"a bad header with nothing behind it", ab().Raw(Bytes("junk\x1Ajunk")), 0, both, nullptr, {nullptr, nullptr},
       {{SFX_DAMAGE_NOTHING_BEHIND, 70, 0, "bad member header at offset 70, nothing readable behind it"}}},
      {"a bad header passed over", ab().Raw(Bytes("junk")).Stored("C", Bytes("c")).EndMarker(), 0,
       {{"A.TXT", 0}, {"B.TXT", 33}, {"C", 74}}, nullptr, {nullptr, nullptr, nullptr},
       {{SFX_DAMAGE_BAD_HEADER, 70, 4, "bad member header at offset 70, skipped 4 bytes"}}},
      {"a bad record", ab().EndMarker().Comment(0, "top").Raw(Bytes("XXXXXXXX")), 0, both, "top", {nullptr, nullptr},
       {{SFX_DAMAGE_RECORDS, 83, 0, "bad extended record at offset 83, the records behind it are not read"}}},
      {"comments", ab().EndMarker().Comment(0, "top\r\n").Comment(2, "bee").EndRecords(), 0, both, "top\r\n",
       {nullptr, "bee"}, {}},
      // The walk keeps a comment until its member comes up: one out of order is never shown.
      {"a comment out of order", ab().EndMarker().Comment(2, "bee").Comment(1, "a").EndRecords(), 0, both, nullptr,
       {nullptr, "bee"}, {}},
      // The walk shows a comment as text, up to a NUL.
      {"a comment holding a NUL", ab().EndMarker().Comment(1, std::string("a\0b", 3)).EndRecords(), 0, both, nullptr,
       {"a", nullptr}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = c.builder.bytes();
    bytes.resize(bytes.size() - c.cut);
    Handle handle(bytes);
    ASSERT_EQ(handle.code, SFX_OK);
    if (c.comment) {
      EXPECT_STREQ(sfx_comment(handle.archive, nullptr), c.comment);
    } else {
      EXPECT_EQ(sfx_comment(handle.archive, nullptr), nullptr);
    }
    ASSERT_EQ(sfx_member_count(handle.archive), c.members.size());
    for (size_t i = 0; i < c.members.size(); ++i) {
      struct sfx_member_info info;
      ASSERT_EQ(sfx_member_info(handle.archive, i, &info), SFX_OK);
      EXPECT_EQ(info.name, c.members[i].first);
      EXPECT_EQ(info.offset, c.members[i].second);
      if (c.memberComments[i]) {
        EXPECT_STREQ(info.comment, c.memberComments[i]);
      } else {
        EXPECT_EQ(info.comment, nullptr);
      }
    }
    ASSERT_EQ(sfx_damage_count(handle.archive), c.damage.size());
    for (size_t i = 0; i < c.damage.size(); ++i) {
      sfx_damage damage;
      ASSERT_EQ(sfx_damage_get(handle.archive, i, &damage), SFX_OK);
      EXPECT_EQ(damage.type, c.damage[i].type);
      EXPECT_EQ(damage.offset, c.damage[i].offset);
      EXPECT_EQ(damage.skipped, c.damage[i].skipped);
      EXPECT_EQ(damage.text, c.damage[i].text);
    }
    // A test of every member meets the same damage on its way.
    std::vector<std::vector<uint64_t>> met;
    sfx_callbacks callbacks = {&met, nullptr, [](void* context, int type, uint64_t offset, uint64_t skipped) {
      static_cast<std::vector<std::vector<uint64_t>>*>(context)->push_back({uint64_t(type), offset, skipped});
    }, nullptr};
    ASSERT_EQ(sfx_set_callbacks(handle.archive, &callbacks), SFX_OK);
    sfx_test(handle.archive, nullptr);
    ASSERT_EQ(met.size(), c.damage.size());
    for (size_t i = 0; i < met.size(); ++i) {
      EXPECT_EQ(met[i], (std::vector<uint64_t>{uint64_t(c.damage[i].type), c.damage[i].offset, c.damage[i].skipped}));
    }
  }
}

struct Events {
  std::vector<std::string> lines;
  std::vector<std::vector<uint64_t>> damage;
  uint64_t read = 0;
  uint64_t size = 0;
};

TEST(Libsfx, DamageAsTheListingFindsItAndAsTheWalkMeetsIt) {
  ArchiveBuilder builder;
  builder.Stored("A.TXT", sfx::test::Bytes("aaaa")).Stored("B.TXT", sfx::test::Bytes("bbbb"));
  // Damage with a marker inside it that no valid header follows.
  builder.Raw(sfx::test::Bytes("gar\x1A" "bage")).Stored("C.TXT", sfx::test::Bytes("cccc")).EndMarker();
  Handle handle(builder.bytes());
  ASSERT_EQ(handle.code, SFX_OK);
  ASSERT_EQ(sfx_damage_count(handle.archive), 1u);
  sfx_damage damage;
  ASSERT_EQ(sfx_damage_get(handle.archive, 0, &damage), SFX_OK);
  EXPECT_EQ(damage.type, SFX_DAMAGE_BAD_HEADER);
  EXPECT_EQ(damage.offset, 66u);
  EXPECT_EQ(damage.skipped, 8u);
  EXPECT_STREQ(damage.text, "bad member header at offset 66, skipped 8 bytes");

  Events events;
  sfx_callbacks callbacks = {&events,
                             [](void* context, const char* line) { static_cast<Events*>(context)->lines.push_back(line); },
                             [](void* context, int type, uint64_t offset, uint64_t skipped) {
                               static_cast<Events*>(context)->damage.push_back({uint64_t(type), offset, skipped});
                             },
                             [](void* context, uint64_t read, uint64_t size) {
                               static_cast<Events*>(context)->read = read;
                               static_cast<Events*>(context)->size = size;
                             }};
  ASSERT_EQ(sfx_set_callbacks(handle.archive, &callbacks), SFX_OK);
  EXPECT_EQ(sfx_test(handle.archive, nullptr), SFX_OK);
  ASSERT_EQ(events.damage.size(), 1u);
  EXPECT_EQ(events.damage[0], (std::vector<uint64_t>{SFX_DAMAGE_BAD_HEADER, 66, 8}));
  EXPECT_EQ(events.lines, (std::vector<std::string>{"Expanding A.TXT Finished. ", "Expanding B.TXT Finished. ",
                                                    "Warning!  Encountered bad archive header!", "Skipped 8 bytes.",
                                                    "Expanding C.TXT Finished. "}));
  EXPECT_EQ(events.size, builder.bytes().size());
  EXPECT_GE(events.read, events.size) << "every packed byte was read";

  // Expanding the first member alone, the walk passes over the others and still tells of the
  // damage between them.
  events = {};
  EXPECT_EQ(Extracted(handle.archive, 0), "aaaa");
  EXPECT_EQ(events.damage, (std::vector<std::vector<uint64_t>>{{SFX_DAMAGE_BAD_HEADER, 66, 8}}));
  EXPECT_EQ(events.lines, (std::vector<std::string>{"Expanding A.TXT Finished. ",
                                                    "Warning!  Encountered bad archive header!", "Skipped 8 bytes."}));
}

TEST(Libsfx, AMemberAloneExpandsAsInAWholeRun) {
  // Method 3 carries its last byte from one member to the next: a run at the start of the second
  // member repeats the first member's last byte.
  TestMember first;
  first.method = 3;
  first.name = "ONE";
  first.packed = first.expanded = sfx::test::Bytes("xyzQ");
  TestMember second;
  second.method = 3;
  second.name = "TWO";
  second.packed = {0x90, 0x05, 'k'};
  second.expanded = sfx::test::Bytes("QQQQk");
  ArchiveBuilder probe;
  probe.Member(first).Member(second).EndMarker();
  sfx::test::StubRun run(probe.bytes());
  run.Run();
  const Bytes truth = run.dos.FileBytes("TWO");
  ASSERT_EQ(truth, second.expanded) << run.dos.Console();
  ArchiveBuilder builder;
  builder.Member(first).Stored("MID", sfx::test::Bytes("m")).Member(second).EndMarker();
  Handle handle(builder.bytes());
  int code = 0;
  EXPECT_EQ(Extracted(handle.archive, 2, &code), std::string(truth.begin(), truth.end()));
  EXPECT_EQ(code, SFX_OK);
}

TEST(Libsfx, HandlesOnThreadsOfTheirOwn) {
  const Bytes archive = Packed({{"A.TXT", std::string(20000, 'q') + kText}}, 11);
  std::vector<std::thread> threads;
  std::vector<int> good(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      Handle handle(archive);
      good[i] = Extracted(handle.archive, 0) == std::string(20000, 'q') + kText;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(8, 1));
}

TEST(Libsfx, NullAndOutOfRangeArgumentsAreRefused) {
  Handle handle(Packed({{"A.TXT", kText}}, 2));
  struct sfx_member_info info;
  sfx_time time;
  sfx_damage damage;
  size_t written = 0;
  EXPECT_EQ(sfx_member_info(handle.archive, 1, &info), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_info(nullptr, 0, &info), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_info(handle.archive, 0, nullptr), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_time(handle.archive, 1, &time), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_damage_get(handle.archive, 0, &damage), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_extract(handle.archive, 0, nullptr, nullptr), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_extract_buffer(handle.archive, 0, nullptr, 0, nullptr), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_extract_buffer(handle.archive, 0, nullptr, 1, &written), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_member_test(handle.archive, 1), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_test(nullptr, nullptr), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_open_memory(nullptr, 1, &handle.archive), SFX_E_ARGUMENT);
  EXPECT_EQ(sfx_open_memory("", 0, nullptr), SFX_E_ARGUMENT);
  EXPECT_STREQ(sfx_strerror(999), "unknown error");
  EXPECT_STREQ(sfx_kind_name(99), nullptr);
  sfx_close(nullptr);
}

}  // namespace

namespace {

// The caller's side of sfx_extract_all, in memory: the console by kind of text, files by name.
struct Outputs {
  std::string console[3];
  std::map<std::string, std::string> files = {{"OLD.TXT", "old"}};
  std::vector<std::string> kept, discarded;
  std::string keys;
  int createError = 0;
  std::string current;

  sfx_output Output(int overwrite) {
    sfx_output output = {};
    output.context = this;
    output.console = [](void* context, unsigned char character, int text) {
      static_cast<Outputs*>(context)->console[text] += static_cast<char>(character);
    };
    output.key = [](void* context, unsigned char* key) {
      auto* outputs = static_cast<Outputs*>(context);
      if (outputs->keys.empty()) return 0;
      *key = static_cast<unsigned char>(outputs->keys[0]);
      outputs->keys.erase(outputs->keys.begin());
      return 1;
    };
    output.exists = [](void* context, const char* name) {
      return static_cast<int>(static_cast<Outputs*>(context)->files.count(name));
    };
    output.create = [](void* context, const char* name) {
      auto* outputs = static_cast<Outputs*>(context);
      outputs->current = name;
      outputs->files[name].clear();
      return outputs->createError;
    };
    output.write = [](void* context, const void* data, size_t size, size_t* written) {
      auto* outputs = static_cast<Outputs*>(context);
      outputs->files[outputs->current].append(static_cast<const char*>(data), size);
      *written = size;
      return 0;
    };
    output.finish = [](void* context, int keep, uint16_t, uint16_t) {
      auto* outputs = static_cast<Outputs*>(context);
      (keep ? outputs->kept : outputs->discarded).push_back(outputs->current);
    };
    output.cannot_hold = "~";
    output.overwrite = overwrite;
    return output;
  }
};

Bytes CommentedArchive() {
  ArchiveBuilder builder;
  builder.Stored("OLD.TXT", sfx::test::Bytes("new")).Stored("A~B", sfx::test::Bytes("ab")).EndMarker();
  builder.Comment(0, "The archive");
  return builder.bytes();
}

TEST(LibsfxExtractAll, RunsTheWalkOverTheCallersFilesAndQuestions) {
  Handle handle(CommentedArchive());
  Outputs outputs;
  outputs.keys.push_back('n');
  const sfx_output output = outputs.Output(0);
  EXPECT_EQ(sfx_extract_all(handle.archive, &output), 0);
  EXPECT_EQ(outputs.files["OLD.TXT"], "old") << "the question was answered No";
  EXPECT_EQ(outputs.files["A_B"], "ab") << "a byte the names cannot hold is replaced";
  EXPECT_EQ(outputs.kept, std::vector<std::string>{"A_B"});
  EXPECT_EQ(outputs.console[SFX_TEXT_COMMENT], "The archive\r\n");
  EXPECT_NE(outputs.console[SFX_TEXT_MESSAGE].find("OLD.TXT exists.  Overwrite it? [Y/N]:"), std::string::npos);
  EXPECT_EQ(outputs.console[SFX_TEXT_MESSAGE].find("The archive"), std::string::npos);
  EXPECT_FALSE(outputs.console[SFX_TEXT_BAR].empty());

  Outputs replacing;
  const sfx_output always = replacing.Output(1);
  EXPECT_EQ(sfx_extract_all(handle.archive, &always), 0);
  EXPECT_EQ(replacing.files["OLD.TXT"], "new") << "overwrite asks nothing";
  EXPECT_EQ(replacing.console[SFX_TEXT_MESSAGE].find("Overwrite"), std::string::npos);
}

TEST(LibsfxExtractAll, ARefusedCreateGivesTheWalksStatus) {
  Handle handle(CommentedArchive());
  // Access denied names the file and goes on; a write fault ends the walk.
  for (const auto& [code, status] : {std::pair{5, 1}, std::pair{29, 7}}) {
    Outputs outputs;
    outputs.createError = code;
    const sfx_output refusing = outputs.Output(1);
    EXPECT_EQ(sfx_extract_all(handle.archive, &refusing), status) << code;
    EXPECT_TRUE(outputs.kept.empty());
  }
  Outputs outputs;
  const sfx_output output = outputs.Output(1);
  sfx_output incomplete = output;
  incomplete.finish = nullptr;
  EXPECT_EQ(sfx_extract_all(handle.archive, &incomplete), -1);
  EXPECT_EQ(sfx_extract_all(nullptr, &output), -1);
}

}  // namespace
