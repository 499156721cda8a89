#include "mz_header/mz_header.h"

#include <gtest/gtest.h>

#include <vector>

namespace sfx {
namespace {

uint16_t WordAt(const std::array<uint8_t, kMzHeaderSize>& header, size_t at) {
  return static_cast<uint16_t>(header[at] | (header[at + 1] << 8));
}

TEST(MzHeader, LoadImageIsHeaderAndImageExactlyWhateverFollowsInTheFile) {
  struct Case {
    uint32_t imageSize;
    uint16_t lastPageBytes;  // 0: the last page is full
    uint16_t pages;
  };
  const Case cases[] = {{1, 33, 1}, {480, 0, 1}, {481, 1, 2}, {992, 0, 2}, {34542, 270, 68}};
  for (const Case& c : cases) {
    const auto header = MakeMzHeader(c.imageSize, MzLayout{});
    ASSERT_TRUE(header) << c.imageSize;
    EXPECT_EQ(WordAt(*header, 2), c.lastPageBytes) << c.imageSize;
    EXPECT_EQ(WordAt(*header, 4), c.pages) << c.imageSize;
    // DOS loads (pages - 1) * 512 + last page bytes, less the header.
    const uint32_t loaded = (c.pages - 1) * 512u + (c.lastPageBytes == 0 ? 512u : c.lastPageBytes);
    EXPECT_EQ(loaded - WordAt(*header, 8) * 16u, c.imageSize) << c.imageSize;
  }
}

TEST(MzHeader, StartAndMemoryFromTheLayoutWithoutRelocations) {
  const auto header = MakeMzHeader(1000, MzLayout{0x12, 0x6F4, 0x2810, 0x22C});
  ASSERT_TRUE(header);
  EXPECT_EQ((*header)[0], 'M');
  EXPECT_EQ((*header)[1], 'Z');
  EXPECT_EQ(WordAt(*header, 6), 0);        // relocations
  EXPECT_EQ(WordAt(*header, 8), 2);        // the header itself, in paragraphs
  EXPECT_EQ(WordAt(*header, 10), 0x22C);   // least memory beyond the image
  EXPECT_EQ(WordAt(*header, 12), 0xFFFF);  // most
  EXPECT_EQ(WordAt(*header, 14), 0x6F4);   // SS
  EXPECT_EQ(WordAt(*header, 16), 0x2810);  // SP
  EXPECT_EQ(WordAt(*header, 20), 0x12);    // IP
  EXPECT_EQ(WordAt(*header, 22), 0);       // CS
  EXPECT_EQ(WordAt(*header, 24), 28);      // relocation table offset
}

TEST(MzHeader, RefusesAnEmptyImageAndOneDosCannotLoad) {
  EXPECT_FALSE(MakeMzHeader(0, MzLayout{}));
  EXPECT_TRUE(MakeMzHeader(640 * 1024 - 32 - 16, MzLayout{0, 0, 0, 1}));
  EXPECT_FALSE(MakeMzHeader(640 * 1024 - 32 - 16, MzLayout{0, 0, 0, 2}));
}

TEST(MzHeader, LayoutIsFourLittleEndianWords) {
  const std::vector<uint8_t> bytes = {0x00, 0x00, 0xF4, 0x06, 0x10, 0x28, 0x2C, 0x02};
  const auto layout = ParseMzLayout(bytes);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->entry, 0);
  EXPECT_EQ(layout->stackSegment, 0x6F4);
  EXPECT_EQ(layout->stackTop, 0x2810);
  EXPECT_EQ(layout->extraParagraphs, 0x22C);
  EXPECT_FALSE(ParseMzLayout(std::vector<uint8_t>(6)));
  EXPECT_FALSE(ParseMzLayout(std::vector<uint8_t>(9)));
}

}  // namespace
}  // namespace sfx
