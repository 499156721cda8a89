#include "decoders/method_table.h"
#include "pack/method10_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <string>

#include "decoders/method10_decoder.h"
#include "decoders/method10_state.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

struct WorkArea {
  alignas(16) std::array<uint8_t, kWorkAreaSize> bytes{};

  // The array's own initializer has run by now, so Method10Init works on zeroed bytes, and no user
  // of the area has to remember the call.
  WorkArea() { Method10Init(bytes.data()); }

  const Method10Scalars& scalars() const {
    return reinterpret_cast<const Method10State*>(bytes.data())->scalars;
  }
};

Bytes Text(std::mt19937& random, size_t size) {
  static const char* const kWords[] = {"the ",    "archive ", "member ", "header ", "of ",
                                       "and ",    "packed ",  "bytes ",  "code ",   "entry ",
                                       "stub, ",  "with ",    "a ",      "run ",    "is ",
                                       "output.\n", "decoder ", "state ", "in ", "dictionary "};
  Bytes text;
  while (text.size() < size) {
    std::string word = kWords[random() % std::size(kWords)];
    text.insert(text.end(), word.begin(), word.end());
  }
  text.resize(size);
  return text;
}

Bytes Noise(std::mt19937& random, size_t size) {
  Bytes noise(size);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  return noise;
}

// left is a copy, so its storage can be passed along a chain of + while the caller's own vector
// stays unchanged.
Bytes operator+(Bytes left, const Bytes& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// Text drives the decoder into shared mode, noise back into flagged mode, text into shared mode again;
// by then the dictionary has been full for long and the sweeps have moved the hand.
TEST(Method10Encoder, TracksTheDecoderThroughRecyclingAndModeSwitches) {
  std::mt19937 random(9);
  const Bytes data = Text(random, 150000) + Noise(random, 40000) + Text(random, 100000);
  const Bytes packed = Method10Encoder().Encode(data);

  auto work = std::make_unique<WorkArea>();
  std::vector<uint8_t> modes;
  bool recycled = false;
  auto result = test::RunBlockDecoder(
      [&](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount, uint16_t last) {
        uint8_t done = Method10Decode(in, inCount, out, outCount, work->bytes.data(), last);
        const Method10Scalars& s = work->scalars();
        if (modes.empty() || modes.back() != s.codingMode) modes.push_back(s.codingMode);
        recycled |= s.highestEntry == kMethod10EntryCount && s.sweepHand != 1;
        return done;
      },
      packed, 4096, 600);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.output, data);
  EXPECT_TRUE(recycled);
  const std::vector<uint8_t> flaggedSharedFlaggedShared = {1, 0, 1, 0};
  EXPECT_EQ(modes, flaggedSharedFlaggedShared);
}

TEST(Method10Encoder, PacksTextToLessThanAThird) {
  std::mt19937 random(13);
  const Bytes text = Text(random, 200000);
  EXPECT_LT(Method10Encoder().Encode(text).size(), text.size() / 3);
}

}  // namespace
}  // namespace sfx
