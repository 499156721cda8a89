#include "pack/archive_crc.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace sfx {
namespace {

// Bit by bit, independent of the table the archive code uses.
uint16_t BitwiseCrc(std::span<const uint8_t> data) {
  uint16_t crc = 0;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

TEST(ArchiveCrc, HasThePublishedCheckValueAndZeroForNoBytes) {
  std::string_view check = "123456789";
  EXPECT_EQ(ArchiveCrc({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xBB3D);
  EXPECT_EQ(ArchiveCrc({}), 0);
}

TEST(ArchiveCrc, CoversEveryByteOfDataLongerThanOneUpdate) {
  // Just over two 16-bit counts, so that a piece boundary or the tail is where a slip would show.
  std::vector<uint8_t> data(2 * 65535 + 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  EXPECT_EQ(ArchiveCrc(data), BitwiseCrc(data));
  data.back() ^= 1;
  EXPECT_EQ(ArchiveCrc(data), BitwiseCrc(data));
}

}  // namespace
}  // namespace sfx
