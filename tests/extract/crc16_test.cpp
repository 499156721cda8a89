#include "extract/crc16.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace sfx {
namespace {

TEST(UpdateCrc, MatchesTheCheckValueAndTableEntries) {
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(UpdateCrc(0, 9, digits), 0xBB3D);
  const uint8_t one = 1;
  const uint8_t high = 128;
  EXPECT_EQ(UpdateCrc(0, 1, &one), 0xC0C1);
  EXPECT_EQ(UpdateCrc(0, 1, &high), 0xA001);
  EXPECT_EQ(UpdateCrc(0x1234, 0, nullptr), 0x1234);
}

TEST(UpdateCrc, AnySplitGivesTheSameValue) {
  std::mt19937 random(7);
  std::vector<uint8_t> data(5000);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  const uint16_t whole = UpdateCrc(0, static_cast<uint16_t>(data.size()), data.data());
  for (int trial = 0; trial < 20; ++trial) {
    uint16_t crc = 0;
    size_t at = 0;
    while (at < data.size()) {
      size_t piece = std::min<size_t>(random() % 300, data.size() - at);  // pieces of 0 included
      crc = UpdateCrc(crc, static_cast<uint16_t>(piece), data.data() + at);
      at += piece;
    }
    EXPECT_EQ(crc, whole);
  }
}

// One bit at a time, straight from the definition.
uint16_t BitwiseCrc(uint16_t crc, const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

TEST(UpdateCrc, MatchesTheDefinitionForEveryLengthAlignmentAndStartingValue) {
  std::mt19937 random(11);
  std::vector<uint8_t> data(65535 + 16);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  // Lengths on both sides of the block sizes the wide paths take, up to the largest count.
  const size_t lengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 127, 128, 129, 143, 144, 191,
                            192, 193, 255, 256, 257, 1000, 4095, 4096, 65024, 65535};
  for (size_t length : lengths) {
    for (size_t offset = 0; offset < 16; ++offset) {
      for (uint16_t start : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x8001}}) {
        ASSERT_EQ(UpdateCrc(start, static_cast<uint16_t>(length), data.data() + offset),
                  BitwiseCrc(start, data.data() + offset, length))
            << "length " << length << ", offset " << offset << ", start " << start;
      }
    }
  }
}

}  // namespace
}  // namespace sfx
