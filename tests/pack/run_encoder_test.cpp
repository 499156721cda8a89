#include "pack/run_encoder.h"

#include <gtest/gtest.h>

namespace sfx {
namespace {

struct RunCase {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> packed;
};

TEST(RunEncode, WritesRunsOfTheLastPlainByteAndEscapesTheMarker) {
  const RunCase cases[] = {
      {{}, {}},
      {{0x41}, {0x41}},
      {{0x41, 0x41}, {0x41, 0x41}},
      {{0x41, 0x41, 0x41}, {0x41, 0x90, 0x03}},
      {{0x90}, {0x90, 0x00}},
      {{0x90, 0x90, 0x90}, {0x90, 0x00, 0x90, 0x00, 0x90, 0x00}},
      {{0x41, 0x90, 0x41, 0x41}, {0x41, 0x90, 0x00, 0x41, 0x41}},
  };
  for (const auto& c : cases) EXPECT_EQ(RunEncode(c.plain), c.packed);
}

TEST(RunEncode, SplitsLongRunsIntoCountsThatAddUp) {
  // 256 copies: the plain byte, 90h FFh for 254 more, then one plain copy.
  std::vector<uint8_t> plain(256, 0x41);
  EXPECT_EQ(RunEncode(plain), (std::vector<uint8_t>{0x41, 0x90, 0xFF, 0x41}));
  std::vector<uint8_t> longer(259, 0x41);
  EXPECT_EQ(RunEncode(longer), (std::vector<uint8_t>{0x41, 0x90, 0xFF, 0x90, 0x05}));
}

}  // namespace
}  // namespace sfx
