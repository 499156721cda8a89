#include "platform/dos_contract.h"

#include <cstring>
#include <string>
#include <vector>

#include "decoders/method_table.h"

namespace sfx {
namespace {

uint16_t WordAt(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t DoubleWordAt(const uint8_t* at) { return WordAt(at) | uint32_t{WordAt(at + 2)} << 16; }

DosHandle HandleOf(DosResult result) { return static_cast<DosHandle>(result.value); }

// The whole content behind a handle, from the current position.
std::string ReadAll(Dos& dos, DosHandle handle) {
  std::string content;
  char buffer[100];
  for (DosResult got; (got = dos.Read(handle, buffer, sizeof buffer)).value > 0;) content.append(buffer, got.value);
  return content;
}

std::string OpenAndRead(Dos& dos, const char* path) {
  DosResult opened = dos.Open(path, 0);
  if (opened.Failed()) return "<error " + std::to_string(opened.error) + ">";
  std::string content = ReadAll(dos, HandleOf(opened));
  dos.Close(HandleOf(opened));
  return content;
}

DosResult CreateWith(Dos& dos, const char* path, const std::string& content) {
  DosResult created = dos.Create(path, 0);
  if (created.Failed()) return created;
  dos.Write(HandleOf(created), content.data(), static_cast<uint16_t>(content.size()));
  return dos.Close(HandleOf(created));
}

// The own path behind the environment strings, the two NULs that end them and the count of the
// strings behind.
std::string OwnPath(const uint8_t* block) {
  const uint8_t* at = block;
  while (!(at[0] == 0 && at[1] == 0)) ++at;
  EXPECT_GE(WordAt(at + 2), 1);
  return reinterpret_cast<const char*>(at + 4);
}

TEST_P(DosContract, TheCommandTailEndsWithACarriageReturnAndTheOwnFileOpens) {
  layer().PutFile("SETUP.EXE", "own bytes");
  for (const char* tail : {"", "OUT /W"}) {
    layer().Start(tail, "SETUP.EXE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(dos().CommandTail())), std::string(tail) + "\r");
    EXPECT_EQ(OpenAndRead(dos(), OwnPath(dos().EnvironmentBlock()).c_str()), "own bytes");
  }
}

TEST_P(DosContract, PathsIgnoreTheDriveTheCaseAndTheKindOfSeparator) {
  layer().MakeDirectory("Sub");
  layer().PutFile("Sub/readme.txt", "hello");
  layer().PutFile("gone.txt", "x");
  for (const char* path : {"SUB\\README.TXT", "sub/ReadMe.txt", "C:SUB\\README.TXT", "c:.\\Sub\\readme.TXT",
                           "SUB\\..\\SUB\\README.TXT"}) {
    EXPECT_EQ(OpenAndRead(dos(), path), "hello") << path;
  }
  EXPECT_FALSE(dos().Delete("C:GONE.TXT").Failed());
  EXPECT_EQ(layer().Names(), std::set<std::string>{"SUB"});
}

TEST_P(DosContract, FailuresAreTheDosCodes) {
  layer().PutFile("FILE.TXT", "x");
  layer().MakeDirectory("DIR");
  enum Call { kOpen, kCreate, kDelete, kFind };
  struct Case {
    Call call;
    const char* path;
    uint16_t error;
  };
  const Case cases[] = {
      {kOpen, "MISSING.TXT", kDosFileNotFound},    {kOpen, "NODIR\\X.TXT", kDosPathNotFound},
      {kOpen, "FILE.TXT\\X.TXT", kDosPathNotFound}, {kOpen, "DIR", kDosAccessDenied},
      {kCreate, "DIR", kDosAccessDenied},           {kCreate, "NODIR\\X.TXT", kDosPathNotFound},
      {kCreate, "FILE.TXT\\X", kDosPathNotFound},   {kDelete, "MISSING.TXT", kDosFileNotFound},
      {kDelete, "NODIR\\X.TXT", kDosPathNotFound},  {kDelete, "DIR", kDosAccessDenied},
      {kFind, "MISSING.TXT", kDosNoMoreFiles},      {kFind, "NODIR\\X.TXT", kDosPathNotFound},
      {kFind, "DIR", kDosNoMoreFiles},
  };
  uint8_t area[kFindAreaSize];
  dos().SetDiskTransferAddress(area);
  for (const Case& c : cases) {
    DosResult result;
    switch (c.call) {
      case kOpen: result = dos().Open(c.path, 0); break;
      case kCreate: result = dos().Create(c.path, 0); break;
      case kDelete: result = dos().Delete(c.path); break;
      case kFind: result = dos().FindFirst(c.path, 7); break;
    }
    EXPECT_EQ(result.error, c.error) << "call " << c.call << " on " << c.path;
  }
  EXPECT_EQ(dos().Open("FILE.TXT", 3).error, kDosInvalidFunction);
  EXPECT_EQ(layer().Names(), (std::set<std::string>{"DIR", "FILE.TXT"}));
}

TEST_P(DosContract, HandlesThatAreNotOpenAreInvalid) {
  DosResult created = dos().Create("F.TXT", 0);
  ASSERT_FALSE(created.Failed());
  ASSERT_FALSE(dos().Close(HandleOf(created)).Failed());
  char byte = 0;
  for (DosHandle handle : {DosHandle{0}, DosHandle{4}, HandleOf(created), kNoHandle}) {
    EXPECT_EQ(dos().Read(handle, &byte, 1).error, kDosInvalidHandle) << handle;
    EXPECT_EQ(dos().Write(handle, &byte, 1).error, kDosInvalidHandle) << handle;
    EXPECT_EQ(dos().MoveFilePointer(handle, kFromStart, 0).error, kDosInvalidHandle) << handle;
    EXPECT_EQ(dos().SetFileDateTime(handle, 0x21, 0).error, kDosInvalidHandle) << handle;
    EXPECT_EQ(dos().Close(handle).error, kDosInvalidHandle) << handle;
    EXPECT_EQ(dos().CloseOutput(handle, "F.TXT", true).error, kDosInvalidHandle) << handle;
  }
}

// Handles count from 5, behind DOS's standard handles; a freed one is the next one given.
TEST_P(DosContract, AFullHandleTableIsTooManyOpenFiles) {
  layer().PutFile("F.TXT", "x");
  DosResult result;
  int opened = 0;
  for (; opened < 1000 && !(result = dos().Open("F.TXT", 0)).Failed(); ++opened) {
    EXPECT_EQ(result.value, opened + 5u);
  }
  EXPECT_EQ(result.error, kDosTooManyOpenFiles);
  EXPECT_EQ(opened, traits().openFiles);
  EXPECT_EQ(dos().Create("G.TXT", 0).error, kDosTooManyOpenFiles);
  ASSERT_FALSE(dos().Close(7).Failed());
  EXPECT_EQ(dos().Open("F.TXT", 0).value, 7u);
}

TEST_P(DosContract, ReadWriteAndMoveFilePointer) {
  DosResult created = dos().Create("DATA.BIN", 0);
  ASSERT_FALSE(created.Failed());
  DosHandle handle = HandleOf(created);
  EXPECT_EQ(dos().Write(handle, "hello world", 11).value, 11u);
  EXPECT_EQ(dos().Write(handle, "ignored", 0).value, 0u);
  EXPECT_EQ(dos().MoveFilePointer(handle, kFromStart, 6).value, 6u);
  char buffer[16] = {};
  DosResult got = dos().Read(handle, buffer, 5);
  EXPECT_EQ(std::string(buffer, got.value), "world");
  EXPECT_EQ(dos().Read(handle, buffer, sizeof buffer).value, 0u);
  EXPECT_EQ(dos().MoveFilePointer(handle, kFromEnd, -5).value, 6u);
  EXPECT_EQ(dos().MoveFilePointer(handle, kFromCurrent, -6).value, 0u);
  EXPECT_EQ(dos().MoveFilePointer(handle, kFromCurrent, 0).value, 0u);
  EXPECT_EQ(ReadAll(dos(), handle), "hello world");
  // CX:DX is added modulo 2^32: 2 GB and more from the start is a place past the end, not an error.
  for (uint32_t far : {0x80000000u, 0xFFFFFFFFu}) {
    DosResult moved = dos().MoveFilePointer(handle, kFromStart, far);
    EXPECT_FALSE(moved.Failed()) << far;
    EXPECT_EQ(moved.value, far);
    EXPECT_EQ(dos().Read(handle, buffer, sizeof buffer).value, 0u) << far;
  }
  EXPECT_EQ(dos().MoveFilePointer(handle, kFromCurrent, 2).value, 1u);
  EXPECT_EQ(ReadAll(dos(), handle), "ello world");
  EXPECT_EQ(dos().MoveFilePointer(handle, static_cast<SeekOrigin>(3), 0).error, kDosInvalidFunction);
  EXPECT_FALSE(dos().Close(handle).Failed());
  EXPECT_EQ(layer().FileBytes("DATA.BIN"), "hello world");
}

// Open's access modes: 0 reads, 1 writes, 2 does both.
TEST_P(DosContract, OpenGivesTheAccessItsModeAsksFor) {
  layer().PutFile("F.TXT", "keep");
  DosResult opened = dos().Open("F.TXT", 0);
  ASSERT_FALSE(opened.Failed());
  EXPECT_EQ(dos().Write(HandleOf(opened), "x", 1).error, kDosAccessDenied);
  ASSERT_FALSE(dos().Close(HandleOf(opened)).Failed());
  EXPECT_EQ(layer().FileBytes("F.TXT"), "keep");

  char byte = 0;
  opened = dos().Open("F.TXT", 1);
  ASSERT_FALSE(opened.Failed());
  EXPECT_EQ(dos().Read(HandleOf(opened), &byte, 1).error, kDosAccessDenied);
  EXPECT_EQ(dos().Write(HandleOf(opened), "K", 1).value, 1u);
  ASSERT_FALSE(dos().Close(HandleOf(opened)).Failed());
  EXPECT_EQ(layer().FileBytes("F.TXT"), "Keep");

  opened = dos().Open("F.TXT", 2);
  ASSERT_FALSE(opened.Failed());
  EXPECT_EQ(dos().Read(HandleOf(opened), &byte, 1).value, 1u);
  EXPECT_EQ(dos().Write(HandleOf(opened), "E", 1).value, 1u);
  ASSERT_FALSE(dos().Close(HandleOf(opened)).Failed());
  EXPECT_EQ(layer().FileBytes("F.TXT"), "KEep");
}

TEST_P(DosContract, FindFirstFillsTheDiskTransferArea) {
  layer().PutFile("readme.txt", std::string(70000, 'x'));
  uint8_t* initial = dos().GetDiskTransferAddress();
  EXPECT_NE(initial, nullptr);
  uint8_t area[kFindAreaSize + 4];
  std::memset(area, 0xEE, sizeof area);
  dos().SetDiskTransferAddress(area);
  EXPECT_EQ(dos().GetDiskTransferAddress(), area);
  ASSERT_FALSE(dos().FindFirst("C:README.TXT", 7).Failed());
  EXPECT_EQ(area[21] & 0x11, 0);  // neither read-only nor a directory
  EXPECT_EQ(DoubleWordAt(area + 26), 70000u);
  EXPECT_STREQ(reinterpret_cast<const char*>(area + 30), "README.TXT");
  EXPECT_EQ(area[kFindAreaSize], 0xEE);  // nothing written beyond the area
}

TEST_P(DosContract, AReadOnlyFileIsFoundAsSuchAndNeverWritten) {
  layer().PutFile("locked.txt", "precious", true);
  uint8_t area[kFindAreaSize];
  dos().SetDiskTransferAddress(area);
  ASSERT_FALSE(dos().FindFirst("LOCKED.TXT", 7).Failed());
  EXPECT_EQ(area[21] & 0x01, 0x01);
  EXPECT_EQ(dos().Create("LOCKED.TXT", 0).error, kDosAccessDenied);
  EXPECT_EQ(dos().Open("LOCKED.TXT", 2).error, kDosAccessDenied);
  EXPECT_EQ(dos().Delete("LOCKED.TXT").error, kDosAccessDenied);
  EXPECT_EQ(OpenAndRead(dos(), "LOCKED.TXT"), "precious");
}

// Create over an existing file writes a new one that takes the old one's place only when it is kept:
// until then, and for good if it is discarded, the old file stays as it was. A new file discarded is
// gone. Nothing else is left in the folder either way.
TEST_P(DosContract, AReplacementTakesThePlaceOfTheOldFileOnlyWhenKept) {
  layer().PutFile("data.bin", "old bytes");
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    DosResult created = dos().Create("DATA.BIN", 0);
    ASSERT_FALSE(created.Failed());
    EXPECT_EQ(dos().Write(HandleOf(created), "new", 3).value, 3u);
    EXPECT_EQ(layer().FileBytes("data.bin"), "old bytes");
    EXPECT_FALSE(dos().CloseOutput(HandleOf(created), "DATA.BIN", keep).Failed());
    EXPECT_EQ(layer().Names(), std::set<std::string>{"DATA.BIN"});
    EXPECT_EQ(layer().FileBytes("data.bin"), keep ? "new" : "old bytes");
  }
  // Closed plainly, an output is kept.
  ASSERT_FALSE(CreateWith(dos(), "Data.Bin", "newer").Failed());
  EXPECT_EQ(layer().FileBytes("data.bin"), "newer");

  DosResult created = dos().Create("FRESH.BIN", 0);
  ASSERT_FALSE(created.Failed());
  dos().Write(HandleOf(created), "x", 1);
  EXPECT_FALSE(dos().CloseOutput(HandleOf(created), "FRESH.BIN", false).Failed());
  EXPECT_EQ(layer().Names(), std::set<std::string>{"DATA.BIN"});
}

// The archive being extracted is open for reading: under whatever name, it is never created over.
TEST_P(DosContract, AFileOpenForReadingIsNeverCreatedOver) {
  layer().MakeDirectory("sub");
  layer().PutFile("self.exe", "archive");
  DosResult opened = dos().Open("self.exe", 0);
  ASSERT_FALSE(opened.Failed());
  for (const char* path : {"self.exe", "SELF.EXE", ".\\SUB\\..\\Self.Exe"}) {
    EXPECT_EQ(dos().Create(path, 0).error, kDosAccessDenied) << path;
  }
  EXPECT_EQ(layer().FileBytes("self.exe"), "archive");
  ASSERT_FALSE(dos().Close(HandleOf(opened)).Failed());
  EXPECT_FALSE(CreateWith(dos(), "SELF.EXE", "new").Failed());
  EXPECT_EQ(layer().FileBytes("self.exe"), "new");
}

TEST_P(DosContract, DeviceNamesAreNeitherFoundNorCreatedWhereTheSystemHasThem) {
  uint8_t area[kFindAreaSize];
  dos().SetDiskTransferAddress(area);
  for (const char* name : {"CON", "nul.txt", "COM1.DAT", "LPT9", "CLOCK$"}) {
    if (traits().deviceNames) {
      EXPECT_EQ(dos().FindFirst(name, 7).error, kDosNoMoreFiles) << name;
      EXPECT_EQ(dos().Create(name, 0).error, kDosAccessDenied) << name;
    } else {
      EXPECT_FALSE(CreateWith(dos(), name, name).Failed()) << name;
      EXPECT_FALSE(dos().FindFirst(name, 7).Failed()) << name;
    }
  }
  EXPECT_EQ(layer().Names().size(), traits().deviceNames ? 0u : 5u);
}

TEST_P(DosContract, CreateNeverFollowsASymbolicLink) {
  if (!traits().symbolicLinks) GTEST_SKIP() << "no symbolic links here";
  layer().PutFile("target.txt", "precious");
  layer().MakeSymbolicLink("target.txt", "link.txt");
  layer().MakeSymbolicLink("absent.txt", "dangling.txt");
  for (const char* path : {"LINK.TXT", "link.txt", "DANGLING.TXT"}) {
    EXPECT_EQ(dos().Create(path, 0).error, kDosAccessDenied) << path;
  }
  EXPECT_EQ(layer().FileBytes("target.txt"), "precious");
  EXPECT_EQ(layer().Names(), (std::set<std::string>{"DANGLING.TXT", "LINK.TXT", "TARGET.TXT"}));
}

// The date and time set on an output stand once it is closed, whatever was written after them, and
// FindFirst reports them back. The tests run in UTC.
TEST_P(DosContract, TheDateAndTimeSetAreTheFilesOnceClosed) {
  struct Case {
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {{2021, 3, 14, 15, 9, 26}, {1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}};
  uint8_t area[kFindAreaSize];
  dos().SetDiskTransferAddress(area);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    auto date = static_cast<uint16_t>((c.year - 1980) << 9 | c.month << 5 | c.day);
    auto time = static_cast<uint16_t>(c.hour << 11 | c.minute << 5 | c.second / 2);
    // A new file the first time, a replacement after.
    DosResult created = dos().Create("STAMPED.TXT", 0);
    ASSERT_FALSE(created.Failed());
    DosHandle handle = HandleOf(created);
    dos().Write(handle, "before", 6);
    ASSERT_FALSE(dos().SetFileDateTime(handle, date, time).Failed());
    dos().Write(handle, "after", 5);
    ASSERT_FALSE(dos().CloseOutput(handle, "STAMPED.TXT", true).Failed());
    ASSERT_FALSE(dos().FindFirst("STAMPED.TXT", 7).Failed());
    EXPECT_EQ(WordAt(area + 22), time);
    EXPECT_EQ(WordAt(area + 24), date);
  }
}

TEST_P(DosContract, PathAreasAreTwoOfTheRoomTheLayerGives) {
  OutputPathAreas areas = dos().PathAreas();
  EXPECT_EQ(areas.room, traits().pathRoom);
  ASSERT_NE(areas.prefix, nullptr);
  ASSERT_NE(areas.path, nullptr);
  std::memset(areas.prefix, 'p', areas.room);
  std::memset(areas.path, 'q', areas.room);
  EXPECT_EQ(areas.prefix[areas.room - 1], 'p');
}

// The program's own sizing: half (then all) of the largest free block, less the reserve for DOS, in
// whole 512-byte steps, at most 4064 paragraphs.
uint16_t BufferParagraphs(uint16_t largest, uint16_t divisor) {
  uint16_t n = largest / divisor;
  if (n < 375) return 0;
  n = (n - 375) & ~31u;
  return n > 4064 ? 4064 : n;
}

// Memory as a DOS 5 machine with 640 KB leaves it: once the program has shrunk its block and taken
// the WorkArea, both buffers reach their largest size below the 640 KB line.
TEST_P(DosContract, BuffersGetTheirLargestSizeBehindTheWorkArea) {
  EXPECT_FALSE(dos().ResizeProgramBlock(1024).Failed());
  DosResult workArea = dos().AllocateMemory(kWorkAreaParagraphs);
  ASSERT_FALSE(workArea.Failed());
  std::memset(dos().SegmentAddress(static_cast<uint16_t>(workArea.value)), 0, kWorkAreaParagraphs * kParagraph);
  for (uint16_t divisor : {2, 1}) {
    DosResult probe = dos().AllocateMemory(0xFFFF);
    ASSERT_EQ(probe.error, kDosInsufficientMemory);
    uint16_t paragraphs = BufferParagraphs(static_cast<uint16_t>(probe.value), divisor);
    EXPECT_EQ(paragraphs * kParagraph, 65024) << "divisor " << divisor;
    DosResult buffer = dos().AllocateMemory(paragraphs);
    ASSERT_FALSE(buffer.Failed());
    EXPECT_LE(buffer.value + paragraphs, 0xA000u);
    uint8_t* memory = dos().SegmentAddress(static_cast<uint16_t>(buffer.value));
    ASSERT_NE(memory, nullptr);
    std::memset(memory, 0xAA, paragraphs * kParagraph);
  }
}

}  // namespace
}  // namespace sfx
