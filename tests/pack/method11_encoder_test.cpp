#include "decoders/method_table.h"
#include "pack/method11_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "decoders/method11_decoder.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Words(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the ",  "member ", "archive ",  "of ", "and ", "window ", "code ",
                                       "tree ", "\r\n",    "distance ", "a ",  "is ",  "bytes ",  "to "};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % std::size(kWords)];
  text.resize(size);
  return Bytes(text);
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Every byte value and every match length from 3 to 255, more kinds of symbol than the tree holds.
std::vector<uint8_t> EveryLiteralAndLength() {
  std::mt19937 random(5);
  std::vector<uint8_t> bytes;
  for (unsigned length = 3; length <= 255; ++length) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(random()));
    const size_t from = bytes.size() > 300 ? bytes.size() - 300 : 0;
    for (unsigned i = 0; i < length; ++i) {
      const uint8_t repeated = bytes[from + i];
      bytes.push_back(repeated);
    }
    bytes.push_back(static_cast<uint8_t>(length));
  }
  return bytes;
}

struct Header {
  uint16_t wordCount;
  uint8_t wordWidth;
};

Header HeaderOf(const std::vector<uint8_t>& packed) {
  return {static_cast<uint16_t>(packed[0] | packed[1] << 8), packed[2]};
}

struct Decoded {
  std::vector<uint8_t> output;
  bool completed;
};

// Decodes with chunks and rooms drawn at random within what the decoder allows (see the decoder's
// tests); a seed of 0 gives the whole input and the largest room the expansion loop offers.
Decoded Decode(const std::vector<uint8_t>& packed, uint32_t seed = 0) {
  auto area = std::make_unique<WorkArea>();
  std::memset(area->bytes, 0x5A, sizeof area->bytes);
  Method11Init(area->bytes);
  auto call = [&](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount, uint16_t last) {
    return Method11Decode(in, inCount, out, outCount, area->bytes, last);
  };
  std::mt19937 random(seed);
  auto chunk = [&]() -> size_t {
    if (seed == 0) return 65024;
    return random() % 4 == 0 ? 1 : 1 + random() % 600;
  };
  auto room = [&]() -> uint16_t {
    if (seed == 0) return 4096;
    const auto& state = *reinterpret_cast<const Method11State*>(area->bytes);
    if (state.resumeState == kM11DistancePrefix || state.resumeState == kM11ExtraBits) {
      return static_cast<uint16_t>(state.matchLength + 1 + random() % 8);
    }
    if (state.resumeState == kM11MatchRoom) return static_cast<uint16_t>(state.matchLength + random() % 3);
    return static_cast<uint16_t>(random() % 3 == 0 ? 1 + random() % 4 : 1 + random() % 4096);
  };
  auto result = test::RunBlockDecoder(call, packed, chunk, room);
  return {result.output, result.completed};
}

struct RoundTrip {
  const char* name;
  std::vector<uint8_t> data;
};

std::vector<RoundTrip> RoundTrips() {
  std::vector<uint8_t> runs;
  for (int i = 0; i < 40; ++i)
    runs.insert(runs.end(), static_cast<size_t>(i * 37 % 700), static_cast<uint8_t>(i));
  std::vector<uint8_t> mixed = Words(30000, 1);
  const auto noise = Noise(20000, 2);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  const auto more = Words(30000, 3);
  mixed.insert(mixed.end(), more.begin(), more.end());
  return {
      {"empty", {}},
      {"one byte", {0x41}},
      {"spaces only", std::vector<uint8_t>(1000, ' ')},
      {"short text", Bytes("  a sliding window, a window that slides")},
      {"text", Words(50000, 4)},
      {"noise", Noise(30000, 6)},
      {"runs", runs},
      {"text, noise and text past 65535 bytes", mixed},
      {"every literal and length", EveryLiteralAndLength()},
  };
}

// Past the sizes where the encoder changes its ways: a run of literals too long for one token, the
// blocks of the cheapest parse, the sample that prices the lazy parse.
std::vector<RoundTrip> EdgeSizes() {
  std::vector<uint8_t> blocks = Words(65536 * 2 + 1, 7);
  std::fill(blocks.begin() + 65530, blocks.begin() + 65800, 'z');
  std::vector<uint8_t> pilot = Words((1 << 18) + 1000, 8);
  const auto noise = Noise(70000, 10);
  pilot.insert(pilot.end(), noise.begin(), noise.end());
  return {
      {"noise longer than a run of literals", Noise(65535 * 2 + 3, 11)},
      {"a repeat across the parse blocks", blocks},
      {"text past the pricing sample, then noise", pilot},
  };
}

TEST(Method11Encoder, RoundTripsThroughTheDecoderWhateverTheSplit) {
  for (const auto& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    const auto packed = Method11Encoder().Encode(c.data);
    const Header header = HeaderOf(packed);
    EXPECT_LE(header.wordCount, 629);
    for (uint32_t seed : {0u, 1u, 2u}) {
      SCOPED_TRACE(seed);
      const Decoded decoded = Decode(packed, seed);
      EXPECT_TRUE(decoded.completed);
      EXPECT_TRUE(decoded.output == c.data);
    }
  }
}

TEST(Method11Encoder, RoundTripsAtEveryLevelAndEdgeSize) {
  std::vector<RoundTrip> cases = RoundTrips();
  for (auto& c : EdgeSizes()) cases.push_back(std::move(c));
  for (int level = kFastestLevel; level <= kSmallestLevel; ++level) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", level " + std::to_string(level));
      const auto packed = Method11Encoder(level).Encode(c.data);
      EXPECT_LE(HeaderOf(packed).wordCount, 629);
      for (uint32_t seed : {0u, 1u}) {
        const Decoded decoded = Decode(packed, seed);
        EXPECT_TRUE(decoded.completed);
        EXPECT_TRUE(decoded.output == c.data);
      }
    }
  }
}

// Noise repeated from exactly as far back as the window reaches: each source sits at the edge of
// the window, where the finder's chains reuse their slots.
TEST(Method11Encoder, FindsMatchesFromTheFarEndOfTheWindow) {
  std::vector<uint8_t> data = Noise(8192, 15);
  for (int copy = 0; copy < 3; ++copy) data.insert(data.end(), data.begin(), data.begin() + 8192);
  for (int level = kFastestLevel; level <= kSmallestLevel; ++level) {
    SCOPED_TRACE(level);
    const auto packed = Method11Encoder(level).Encode(data);
    EXPECT_LT(packed.size(), 8192u + 2048u);
    EXPECT_TRUE(Decode(packed).output == data);
  }
}

TEST(Method11Encoder, PacksSmallerAsTheLevelRises) {
  const auto text = Words(400000, 12);
  const size_t fastest = Method11Encoder(kFastestLevel).Encode(text).size();
  const size_t usual = Method11Encoder(kDefaultLevel).Encode(text).size();
  const size_t smallest = Method11Encoder(kSmallestLevel).Encode(text).size();
  EXPECT_LT(usual, fastest);
  EXPECT_LT(smallest, usual);
}

TEST(Method11Encoder, PacksTheSameWhateverRunsTheStretchesOfItsParse) {
  // Four stretches of 1 MiB and a short one, with a repeat across the second boundary.
  auto data = Words((4 << 20) + 123, 14);
  std::copy(data.begin() + 100, data.begin() + 400, data.begin() + (2 << 20) - 150);
  const TaskRunner backwards = [](std::span<const std::function<void()>> tasks) {
    for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) (*task)();
  };
  const TaskRunner onThreads = [](std::span<const std::function<void()>> tasks) {
    std::vector<std::thread> threads;
    for (const auto& task : tasks) threads.emplace_back(task);
    for (auto& thread : threads) thread.join();
  };
  for (int level : {kDefaultLevel, kSmallestLevel - 2, kSmallestLevel}) {
    SCOPED_TRACE(level);
    const auto packed = Method11Encoder(level).Encode(data);
    EXPECT_TRUE(Method11Encoder(level, backwards).Encode(data) == packed);
    EXPECT_TRUE(Method11Encoder(level, onThreads).Encode(data) == packed);
    EXPECT_TRUE(Decode(packed).output == data);
  }
}

TEST(Method11Encoder, ReportsProgressUpToTheWholeInput) {
  const auto text = Words(3 << 20, 13);
  for (int level : {kDefaultLevel, kSmallestLevel}) {
    std::vector<size_t> told;
    Method11Encoder(level).Encode(text, [&](size_t done) { told.push_back(done); });
    ASSERT_GT(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), text.size());
  }
}

TEST(Method11Encoder, WritesTheEndSymbolAsTheLastCode) {
  // Only the zero bits that fill its last byte follow the end symbol: the decoder stops at the end
  // symbol having taken every byte.
  for (const auto& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    const auto packed = Method11Encoder().Encode(c.data);
    auto area = std::make_unique<WorkArea>();
    Method11Init(area->bytes);
    std::vector<uint8_t> out(4096);
    size_t taken = 0;
    uint8_t result = 0;
    while (result != 1) {
      uint16_t inCount = static_cast<uint16_t>(std::min<size_t>(packed.size() - taken, 65024));
      uint16_t outCount = 4096;
      result = Method11Decode(packed.data() + taken, &inCount, out.data(), &outCount, area->bytes,
                              taken + inCount == packed.size());
      taken += inCount;
    }
    EXPECT_EQ(taken, packed.size());
  }
}

TEST(Method11Encoder, BuildsTheTreeFromTheSymbolsUsedWithTheNarrowestWords) {
  // a, b and the end: two pairs; the largest word is the leaf of the end symbol, 4 + 256.
  const auto packed = Method11Encoder().Encode(Bytes("abba"));
  EXPECT_EQ(HeaderOf(packed).wordCount, 4);
  EXPECT_EQ(HeaderOf(packed).wordWidth, std::bit_width(4u + 256u));

  // The lone end symbol fills both words of the root pair.
  const auto empty = Method11Encoder().Encode({});
  EXPECT_EQ(HeaderOf(empty).wordCount, 2);
  EXPECT_EQ(HeaderOf(empty).wordWidth, std::bit_width(2u + 256u));
}

TEST(Method11Encoder, TakesLeadingSpacesFromBeforeTheFirstByte) {
  // Matches into the spaces before the member need no literal space: the longest match and the end.
  const auto packed = Method11Encoder().Encode(std::vector<uint8_t>(255, ' '));
  EXPECT_EQ(HeaderOf(packed).wordCount, 2);
  EXPECT_TRUE(Decode(packed).output == std::vector<uint8_t>(255, ' '));
}

TEST(Method11Encoder, PacksRepetitiveDataSmall) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "The quick brown fox jumps over the lazy dog. ";
  const auto packed = Method11Encoder().Encode(Bytes(text));
  EXPECT_LT(packed.size(), text.size() / 20);
  const auto words = Words(50000, 9);
  EXPECT_LT(Method11Encoder().Encode(words).size(), words.size() / 2);
}

}  // namespace
}  // namespace sfx
