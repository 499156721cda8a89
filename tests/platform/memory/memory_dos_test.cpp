// The DOS services over memory: the own file opened under its path only and read with DOS's
// pointer arithmetic, outputs handed to the sink one at a time, and the refusals a sink or a
// wrong handle meets, with DOS's codes.
#include "platform/memory/memory_dos.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sfx {
namespace {

class RecordingSink : public MemoryDosSink {
 public:
  void Console(uint8_t character, bool fromBar) override { (fromBar ? bar : console) += static_cast<char>(character); }
  bool Key(uint8_t& key) override {
    if (nextKey == keys.size()) return false;
    key = static_cast<uint8_t>(keys[nextKey++]);
    return true;
  }
  bool OutputExists(const char* path) override { return path == existing; }
  uint16_t CreateOutput(const char* path) override {
    created.push_back(path);
    return createError;
  }
  uint16_t WriteOutput(const uint8_t* bytes, uint16_t count, uint16_t& taken) override {
    if (writeError != 0) return writeError;
    taken = count < room ? count : room;
    written.append(reinterpret_cast<const char*>(bytes), taken);
    return 0;
  }
  void OutputDateTime(uint16_t date, uint16_t time) override { stamps.push_back({date, time}); }
  void EndOutput(bool keep) override { ends.push_back(keep); }

  std::string console, bar, keys, existing = "OLD.TXT", written;
  size_t nextKey = 0;
  std::vector<std::string> created;
  std::vector<bool> ends;
  std::vector<std::pair<uint16_t, uint16_t>> stamps;
  uint16_t createError = 0;
  uint16_t writeError = 0;
  uint16_t room = 0xFFFF;
};

constexpr const char* kOwn = "C:\\SFX\\OWN.EXE";

struct MemoryDosTest : ::testing::Test {
  std::vector<uint8_t> file = {'a', 'b', 'c', 'd', 'e'};
  RecordingSink sink;
  MemoryDos dos{file, kOwn, sink};
};

TEST_F(MemoryDosTest, TheEnvironmentOffersTheOwnPathAndOpenTakesItInAnyCase) {
  const uint8_t* environment = dos.EnvironmentBlock();
  EXPECT_EQ(environment[0], 0);
  EXPECT_EQ(environment[1], 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(environment + 4), kOwn);
  EXPECT_FALSE(dos.Open("c:\\sfx\\own.exe", 0).Failed());
  EXPECT_EQ(dos.Open("C:\\SFX\\OTHER.EXE", 0).error, kDosFileNotFound);
}

TEST_F(MemoryDosTest, ReadsAndMovesAsDosDoes) {
  const DosHandle first = static_cast<DosHandle>(dos.Open(kOwn, 0).value);
  const DosHandle second = static_cast<DosHandle>(dos.Open(kOwn, 0).value);
  ASSERT_NE(first, second);
  char buffer[8] = {};
  EXPECT_EQ(dos.Read(first, buffer, 3).value, 3u);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(dos.Read(second, buffer, 8).value, 5u) << "each handle has its own position";
  EXPECT_EQ(dos.MoveFilePointer(first, kFromCurrent, 0xFFFFFFFF).value, 2u) << "FFFFFFFFh moves back one";
  EXPECT_EQ(dos.MoveFilePointer(first, kFromEnd, 10).value, 15u) << "past the end is taken";
  EXPECT_EQ(dos.Read(first, buffer, 4).value, 0u);
  EXPECT_FALSE(dos.Close(first).Failed());
  EXPECT_EQ(dos.Read(first, buffer, 1).error, kDosInvalidHandle);
  EXPECT_EQ(dos.MoveFilePointer(first, kFromStart, 0).error, kDosInvalidHandle);
  EXPECT_EQ(dos.Close(first).error, kDosInvalidHandle);
  EXPECT_EQ(dos.Write(second, buffer, 1).error, kDosAccessDenied) << "the own file is read only";
}

TEST_F(MemoryDosTest, OutputsGoToTheSinkOneAtATime) {
  uint8_t area[kFindAreaSize];
  dos.SetDiskTransferAddress(area);
  EXPECT_FALSE(dos.FindFirst("OLD.TXT", 7).Failed());
  EXPECT_FALSE(dos.FindFirst(kOwn, 7).Failed());
  EXPECT_EQ(dos.FindFirst("NEW.TXT", 7).error, kDosFileNotFound);

  const DosResult created = dos.Create("NEW.TXT", 0);
  ASSERT_FALSE(created.Failed());
  const auto handle = static_cast<DosHandle>(created.value);
  EXPECT_EQ(dos.Create("TWO.TXT", 0).error, kDosTooManyOpenFiles);
  EXPECT_EQ(dos.Write(handle, "xyz", 3).value, 3u);
  sink.room = 2;
  EXPECT_EQ(dos.Write(handle, "zz", 2).value, 2u);
  EXPECT_EQ(dos.Write(handle, "abc", 3).value, 2u) << "a full disk takes fewer bytes";
  EXPECT_FALSE(dos.SetFileDateTime(handle, 1, 2).Failed());
  EXPECT_FALSE(dos.CloseOutput(handle, "NEW.TXT", false).Failed());
  EXPECT_EQ(dos.CloseOutput(handle, "NEW.TXT", true).error, kDosInvalidHandle);
  EXPECT_EQ(dos.Write(handle, "x", 1).error, kDosInvalidHandle);
  EXPECT_EQ(dos.SetFileDateTime(handle, 1, 2).error, kDosInvalidHandle);

  const auto kept = static_cast<DosHandle>(dos.Create("KEPT.TXT", 0).value);
  EXPECT_FALSE(dos.Close(kept).Failed());
  EXPECT_EQ(sink.written, "xyzzzab");
  EXPECT_EQ(sink.stamps, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 2}}));
  EXPECT_EQ(sink.created, (std::vector<std::string>{"NEW.TXT", "KEPT.TXT"}));
  EXPECT_EQ(sink.ends, (std::vector<bool>{false, true}));
}

TEST_F(MemoryDosTest, RefusalsBecomeDosErrors) {
  EXPECT_EQ(dos.Create(kOwn, 0).error, kDosAccessDenied) << "the own file is never replaced";
  sink.createError = kDosPathNotFound;
  EXPECT_EQ(dos.Create("NEW.TXT", 0).error, kDosPathNotFound);
  sink.createError = 0;
  sink.writeError = kDosWriteFault;
  const auto handle = static_cast<DosHandle>(dos.Create("NEW.TXT", 0).value);
  EXPECT_EQ(dos.Write(handle, "x", 1).error, kDosWriteFault);
  EXPECT_EQ(dos.Delete(kOwn).error, kDosAccessDenied);
  EXPECT_EQ(dos.Delete("NEW.TXT").error, kDosFileNotFound);
}

TEST_F(MemoryDosTest, KeysComeFromTheSinkAndTheBarIsToldApart) {
  sink.keys.push_back('y');
  uint8_t key = 0;
  EXPECT_TRUE(dos.KeyboardInputWithEcho(key));
  EXPECT_EQ(key, 'y');
  EXPECT_FALSE(dos.KeyboardInputWithEcho(key)) << "no more keys";
  dos.CharacterOutput('!');
  dos.ProgressBarOutput(0xB0);
  EXPECT_EQ(sink.console, "!") << "the sink shows its keys itself";
  EXPECT_EQ(sink.bar, "\xB0");
}

TEST(MemoryDos, TheSettingsGiveTheCommandTailAndTheNameRules) {
  RecordingSink sink;
  MemoryDos dos({}, kOwn, sink, {"/W", "<>", "."});
  EXPECT_STREQ(reinterpret_cast<const char*>(dos.CommandTail()), "/W\r");
  EXPECT_STREQ(dos.BytesNamesCannotHold(), "<>");
  EXPECT_STREQ(dos.BytesNamesCannotEndIn(), ".");
}

TEST_F(MemoryDosTest, MemoryIsConventionalMemory) {
  EXPECT_FALSE(dos.ResizeProgramBlock(1024).Failed());
  const DosResult block = dos.AllocateMemory(64);
  ASSERT_FALSE(block.Failed());
  EXPECT_NE(dos.SegmentAddress(static_cast<uint16_t>(block.value)), nullptr);
  const DosResult tooMuch = dos.AllocateMemory(0xFFFF);
  EXPECT_EQ(tooMuch.error, kDosInsufficientMemory);
  EXPECT_GT(tooMuch.value, 0u);
}

}  // namespace
}  // namespace sfx
