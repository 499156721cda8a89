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
