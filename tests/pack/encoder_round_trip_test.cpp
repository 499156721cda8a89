// Every encoder of the method table, at every level and option that changes its output, over edge sizes
// and kinds of data: the table's decoder for the method gives back the bytes, whole and split.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "decoders/method_table.h"
#include "pack/encoder.h"
#include "support/table_decoder.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

struct RoundTripCase {
  uint8_t method;
  uint8_t maxBits;
  int level;
  std::string name;
};

std::vector<RoundTripCase> Cases() {
  std::vector<RoundTripCase> cases;
  for (const EncoderMethod& row : EncoderMethods()) {
    const std::string method = "Method" + std::to_string(row.method);
    if (row.method == 8) {
      for (uint8_t maxBits = 9; maxBits <= kLzwMaxBits; ++maxBits) {
        cases.push_back({row.method, maxBits, kDefaultLevel, method + "MaxBits" + std::to_string(maxBits)});
      }
    } else if (row.method == 10 || row.method == 11) {
      for (int level : {kFastestLevel, kDefaultLevel, kSmallestLevel}) {
        cases.push_back({row.method, kLzwMaxBits, level, method + "Level" + std::to_string(level)});
      }
    } else {
      cases.push_back({row.method, kLzwMaxBits, kDefaultLevel, method});
    }
  }
  return cases;
}

Bytes Data(const std::string& kind, size_t size, std::mt19937& random) {
  Bytes data(size);
  for (size_t i = 0; i < size; ++i) {
    if (kind == "random") {
      data[i] = static_cast<uint8_t>(random());
    } else if (kind == "runs") {
      data[i] = (i / 300) % 3 == 0 ? 0x90 : static_cast<uint8_t>(i / 300);  // runs, some of the marker
    } else {
      static const char kText[] = "the quick brown fox jumps over the lazy dog\r\n";
      data[i] = static_cast<uint8_t>(kText[(i * 7 + i / 45) % (sizeof kText - 1)]);
    }
  }
  return data;
}

void PrintTo(const RoundTripCase& c, std::ostream* out) { *out << c.name; }

class EveryEncoder : public testing::TestWithParam<RoundTripCase> {};

TEST_P(EveryEncoder, TheDecoderGivesBackTheBytes) {
  const RoundTripCase& c = GetParam();
  const DecoderMethod& row = *FindDecoderMethod(c.method);
  EncoderOptions options;
  options.maxBits = c.maxBits;
  options.level = c.level;
  const auto encoder = MakeEncoder(c.method, options);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->Method(), c.method);
  std::mt19937 random(c.method);
  // Empty and tiny members, the edges of the 8 KB windows and tables, and more than one input buffer.
  for (size_t size : {0, 1, 2, 3, 255, 4095, 8192, 8193, 70001}) {
    for (const char* kind : {"text", "random", "runs"}) {
      const Bytes data = Data(kind, size, random);
      const Bytes packed = encoder->Encode(data);
      const auto whole = test::DecodeWithTable(row, packed, [] { return size_t{65024}; }, [] { return uint16_t{4096}; });
      ASSERT_TRUE(whole.completed) << kind << " " << size;
      ASSERT_TRUE(whole.output == data) << kind << " " << size << ": " << whole.output.size() << " bytes";
      const auto split = test::DecodeWithTable(
          row, packed, [&] { return size_t{random() % 300 + 1}; },
          [&] { return static_cast<uint16_t>(501 + random() % 3596); });
      ASSERT_TRUE(split.output == data) << kind << " " << size << " split";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(MethodTable, EveryEncoder, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sfx
