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

}  // namespace
}  // namespace sfx
