#include "archive/memory_buffers.h"

#include <gtest/gtest.h>

#include "decoders/method_table.h"
#include "platform/fake/fake_dos.h"

namespace sfx {
namespace {

struct Sizing {
  uint16_t largestFree;
  uint16_t divisor;
  uint16_t bytes;  // 0: refused
};

TEST(AllocateBuffer, SizesFromTheLargestFreeBlock) {
  const Sizing cases[] = {
      {10000, 2, 65024}, {1200, 2, 3584}, {500, 2, 0}, {470, 1, 1024},
      {460, 1, 1024},    {438, 1, 0},     {375, 1, 0}, {60000, 1, 65024},
  };
  for (const Sizing& c : cases) {
    FakeDos dos;
    dos.SetArenaParagraphs(static_cast<uint16_t>(1024 + c.largestFree));
    dos.ResizeProgramBlock(1024);
    RunContext run(dos, StubFields{});
    uint8_t* buffer = nullptr;
    EXPECT_EQ(AllocateBuffer(run, c.divisor, buffer), c.bytes) << c.largestFree;
    if (c.bytes == 0) {
      EXPECT_EQ(dos.Console(), "Insufficient Memory\r\n");
      EXPECT_EQ(run.exitStatus, 2);
    } else {
      EXPECT_NE(buffer, nullptr);
      EXPECT_EQ(run.exitStatus, 0);
    }
  }
}

TEST(AllocateBuffer, OutputBufferIsSizedFromWhatTheInputBufferLeft) {
  FakeDos dos;
  dos.SetFreeAfterWorkArea(1200);
  dos.ResizeProgramBlock(1024);
  RunContext run(dos, StubFields{});
  ASSERT_TRUE(AllocateWorkArea(run));
  uint8_t* input = nullptr;
  uint8_t* output = nullptr;
  EXPECT_EQ(AllocateBuffer(run, 2, input), 3584);   // 600 - 375 = 225 -> 224 paragraphs
  EXPECT_EQ(AllocateBuffer(run, 1, output), 9216);  // 1200 - 224 = 976 - 375 = 601 -> 576
}

// Where the blocks share one segment (DOS), the room caps the buffers: the input buffer takes half
// of what the WorkArea leaves, the output buffer the rest, each a multiple of 512 bytes. The free
// memory decides first, so every failure stays where it was without the cap.
TEST(AllocateBuffer, TheSharedSegmentCapsBothBuffersAfterTheFreeMemoryRule) {
  struct Case {
    uint16_t freeAfterWorkArea;
    uint16_t roomAfterWorkArea;
    uint16_t inputBytes;   // 0: refused
    uint16_t outputBytes;
  };
  const Case cases[] = {
      {30000, 865, 6656, 7168},     // the DOS stub's room: 432 -> 416, then 449 -> 448 paragraphs
      {30000, 60000, 65024, 65024}, // more room than a segment: a buffer's own largest size
      {30000, 128, 1024, 1024},     // the least room the DOS build links with
      {1500, 865, 5632, 8192},      // input by the free memory (352), output by the room (513 -> 512)
      {878, 865, 1024, 6656},       // 439 - 375 = 64: the smallest buffer, as without the cap
      {877, 865, 0, 0},             // 438 - 375 = 63 -> 32: refused, as without the cap
      {500, 865, 0, 0},             // 250 < 375: refused
  };
  for (const Case& c : cases) {
    FakeDos dos;
    dos.SetFreeAfterWorkArea(c.freeAfterWorkArea);
    dos.SetBlockRoom(static_cast<uint16_t>(kWorkAreaParagraphs + c.roomAfterWorkArea));
    dos.ResizeProgramBlock(1024);
    RunContext run(dos, StubFields{});
    ASSERT_TRUE(AllocateWorkArea(run));
    uint8_t* input = nullptr;
    uint8_t* output = nullptr;
    EXPECT_EQ(AllocateBuffer(run, 2, input), c.inputBytes) << c.freeAfterWorkArea << "/" << c.roomAfterWorkArea;
    if (c.inputBytes == 0) {
      EXPECT_EQ(dos.Console(), "Insufficient Memory\r\n");
      EXPECT_EQ(run.exitStatus, 2);
      continue;
    }
    EXPECT_EQ(AllocateBuffer(run, 1, output), c.outputBytes) << c.freeAfterWorkArea << "/" << c.roomAfterWorkArea;
    EXPECT_EQ(dos.Console(), "");
    EXPECT_EQ(run.exitStatus, 0);
  }
}

TEST(AllocateWorkArea, TakesTheMethod10StateInParagraphs) {
  FakeDos dos;
  dos.SetArenaParagraphs(1024 + 2513);
  dos.ResizeProgramBlock(1024);
  RunContext run(dos, StubFields{});
  EXPECT_FALSE(AllocateWorkArea(run));
  EXPECT_EQ(dos.Console(), "Insufficient Memory\r\n");
  EXPECT_EQ(run.exitStatus, 2);

  FakeDos enough;
  enough.SetArenaParagraphs(1024 + kWorkAreaParagraphs);
  enough.ResizeProgramBlock(1024);
  RunContext fits(enough, StubFields{});
  EXPECT_TRUE(AllocateWorkArea(fits));
}

}  // namespace
}  // namespace sfx
