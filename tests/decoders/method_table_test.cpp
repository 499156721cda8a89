// The properties every decoder of the method table keeps, one instantiation per row with a decoder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoders/method_table.h"
#include "pack/encoder.h"
#include "support/table_decoder.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

// Words, runs (some of the run marker 90h) and noise, so that every decoder meets its matches,
// dictionary growth and escapes.
Bytes Sample(std::mt19937& random, size_t size) {
  static const char* const kWords[] = {"member ", "decoder ", "\x90", "window ", "run\r\n", "code "};
  Bytes data;
  while (data.size() < size) {
    switch (random() % 4) {
      case 0:
        data.insert(data.end(), random() % 300, static_cast<uint8_t>(random() % 2 ? 0x90 : random()));
        break;
      case 1:
        data.push_back(static_cast<uint8_t>(random()));
        break;
      default: {
        const std::string word = kWords[random() % std::size(kWords)];
        data.insert(data.end(), word.begin(), word.end());
      }
    }
  }
  data.resize(size);
  return data;
}

Bytes Packed(uint8_t method, const Bytes& data) { return MakeEncoder(method)->Encode(data); }

std::vector<DecoderMethod> RowsWithADecoder() {
  std::vector<DecoderMethod> rows;
  for (const DecoderMethod& row : kDecoderMethods) {
    if (row.decode != nullptr) rows.push_back(row);
  }
  return rows;
}

class EveryDecoder : public testing::TestWithParam<DecoderMethod> {};

TEST_P(EveryDecoder, AnySplitOfInputAndRoomGivesTheSameBytes) {
  const DecoderMethod& row = GetParam();
  std::mt19937 random(row.method);
  for (size_t size : {size_t{1}, size_t{700}, size_t{30000}}) {
    const Bytes data = Sample(random, size);
    const Bytes packed = Packed(row.method, data);
    const auto whole = test::DecodeWithTable(row, packed, [] { return size_t{65024}; }, [] { return uint16_t{4096}; });
    ASSERT_TRUE(whole.completed) << size;
    ASSERT_TRUE(whole.output == data) << size;
    for (int trial = 0; trial < 8; ++trial) {
      // Mostly tiny pieces, so that codes, groups and runs straddle every kind of call boundary.
      // Rooms as the expansion loop offers them (501 to 4096), often its smallest.
      const size_t chunkCap = trial % 2 == 0 ? 3 : 700;
      const uint16_t roomSpan = trial % 4 < 2 ? 8 : 3596;
      const auto split = test::DecodeWithTable(
          row, packed, [&] { return size_t{random() % chunkCap + 1}; },
          [&] { return static_cast<uint16_t>(501 + random() % roomSpan); });
      ASSERT_TRUE(split.completed) << size << " trial " << trial;
      ASSERT_TRUE(split.output == data) << size << " trial " << trial << ": " << split.output.size() << " bytes";
    }
  }
}

TEST_P(EveryDecoder, DamagedDataEndTheMember) {
  const DecoderMethod& row = GetParam();
  std::mt19937 random(100 + row.method);
  const Bytes good = Packed(row.method, Sample(random, 20000));
  for (int trial = 0; trial < 150; ++trial) {
    Bytes packed;
    if (trial % 3 == 0) {
      packed.resize(random() % 3000);
      for (uint8_t& byte : packed) byte = static_cast<uint8_t>(random());
    } else {
      // Good data with a few bytes changed, perhaps cut short.
      packed = good;
      for (int flips = 1 + random() % 4; flips > 0; --flips) packed[random() % packed.size()] ^= 1 + random() % 255;
      if (trial % 3 == 2) packed.resize(random() % packed.size());
    }
    const auto result = test::DecodeWithTable(
        row, packed, [&] { return size_t{random() % 700 + 1}; },
        [&] { return static_cast<uint16_t>(501 + random() % 3596); });
    if (row.leadingMaxBits && packed.empty()) continue;  // refused before the decoder is called
    ASSERT_TRUE(result.completed) << "trial " << trial;
    ASSERT_FALSE(result.stalled) << "trial " << trial;
  }
}

INSTANTIATE_TEST_SUITE_P(MethodTable, EveryDecoder, testing::ValuesIn(RowsWithADecoder()),
                         [](const testing::TestParamInfo<DecoderMethod>& info) {
                           return "Method" + std::to_string(info.param.method);
                         });

}  // namespace
}  // namespace sfx
