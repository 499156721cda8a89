// Whatever the sizes of the inputs and rooms, the decoder writes the same bytes and ends the same
// way, on good data and on damaged data alike.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "decoders/lzw_decoder.h"
#include "decoders/method_table.h"
#include "pack/lzw_encoder.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

struct Stream {
  const char* what;
  uint16_t maxBits;
  bool runStage;
  Bytes codes;  // the code stream, without method 8's first byte
  Bytes plain;  // what a good stream gives back; empty for the others
};

test::HarnessResult Decode(const Stream& stream, const std::function<size_t()>& nextChunk,
                           const std::function<uint16_t()>& nextRoom) {
  auto work = std::make_unique<WorkArea>();
  LzwInit(work.get(), stream.maxBits, stream.runStage ? 1 : 0);
  auto call = [&work](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount,
                      uint16_t last) {
    return LzwDecode(in, inCount, out, outCount, work.get(), last);
  };
  return test::RunBlockDecoder(call, stream.codes, nextChunk, nextRoom);
}

test::HarnessResult DecodeWhole(const Stream& stream) {
  return Decode(
      stream, [] { return size_t{65024}; }, [] { return uint16_t{4096}; });
}

Bytes Plain(uint32_t seed) {
  std::mt19937 random(seed);
  Bytes plain;
  const char* words[] = {"group ", "code ", "width ", "clear ", "entry "};
  while (plain.size() < 60000) {
    switch (random() % 4) {
      case 0:  // long runs, longer than most rooms, some of the marker byte
        plain.insert(plain.end(), random() % 700, static_cast<uint8_t>(random() % 3 ? 'r' : 0x90));
        break;
      case 1:
        for (int i = random() % 120; i > 0; --i) plain.push_back(static_cast<uint8_t>(random()));
        break;
      default:
        for (const char* c = words[random() % 5]; *c; ++c)
          plain.push_back(static_cast<uint8_t>(*c));
    }
  }
  return plain;
}

// Strings that grow past the longest length an entry holds (255) and past most rooms: a long run
// for method 9; for method 8, whose run stage would take a run, a repeated pair holding the marker,
// so that the long strings hold markers too.
Bytes LongStrings(bool runStage) {
  if (!runStage) return Bytes(60000, 'q');
  Bytes plain;
  for (int i = 0; i < 70000; ++i) plain.insert(plain.end(), {'a', 0x90});
  return plain;
}

Bytes Garbage(size_t size, std::mt19937& random) {
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

// Good codes up to a point, so that the dictionary is full and the widths wide, then damage.
Bytes Damaged(const Bytes& good, std::mt19937& random) {
  Bytes damaged(good.begin(), good.begin() + random() % good.size());
  Bytes tail = Garbage(random() % 3000, random);
  damaged.insert(damaged.end(), tail.begin(), tail.end());
  for (int i = random() % 20; i > 0 && !damaged.empty(); --i) {
    damaged[random() % damaged.size()] ^= static_cast<uint8_t>(1 << random() % 8);
  }
  return damaged;
}

std::vector<Stream> Streams() {
  std::mt19937 random(11);
  const Bytes plain = Plain(12);
  const Bytes method9 = LzwEncoder(9).Encode(plain);
  const Bytes method8 = LzwEncoder(8, 13).Encode(plain);
  const Bytes method8Narrow = LzwEncoder(8, 10).Encode(plain);
  const Bytes method8Codes(method8.begin() + 1, method8.end());
  const Bytes longPlain9 = LongStrings(false);
  const Bytes longPlain8 = LongStrings(true);
  const Bytes long8 = LzwEncoder(8, 13).Encode(longPlain8);
  return {
      {"method 9", 13, false, method9, plain},
      {"method 8", 13, true, method8Codes, plain},
      {"method 8, 10 bits", 10, true, {method8Narrow.begin() + 1, method8Narrow.end()}, plain},
      {"method 9, long strings", 13, false, LzwEncoder(9).Encode(longPlain9), longPlain9},
      {"method 8, long strings", 13, true, {long8.begin() + 1, long8.end()}, longPlain8},
      {"cut short", 13, false, {method9.begin(), method9.begin() + method9.size() * 2 / 3 + 5}, {}},
      {"damaged", 13, false, Damaged(method9, random), {}},
      {"damaged, run stage", 13, true, Damaged(method8Codes, random), {}},
      {"damaged, read at 9 bits", 9, false, Damaged(method9, random), {}},
  };
}

TEST(LzwDecodeSplits, RandomInputsAndRoomsGiveTheSameBytesAsOneCall) {
  std::mt19937 random(13);
  for (const auto& stream : Streams()) {
    const auto whole = DecodeWhole(stream);
    ASSERT_TRUE(whole.completed) << stream.what;
    for (int trial = 0; trial < 12; ++trial) {
      // Mostly tiny pieces, so that groups and runs straddle every kind of call boundary.
      const size_t chunkCap = trial % 3 == 0 ? 3 : 40;
      const uint16_t roomCap = trial % 2 == 0 ? 5 : 600;
      auto split = Decode(
          stream, [&] { return size_t{random() % chunkCap + 1}; },
          [&] { return static_cast<uint16_t>(random() % roomCap + 1); });
      ASSERT_TRUE(split.completed) << stream.what << " trial " << trial;
      ASSERT_TRUE(split.output == whole.output)
          << stream.what << " trial " << trial << ": " << split.output.size() << " bytes against "
          << whole.output.size();
    }
  }
}

TEST(LzwDecodeSplits, GoodStreamsGiveBackThePlainBytes) {
  for (const auto& stream : Streams()) {
    if (!stream.plain.empty()) {
      EXPECT_TRUE(DecodeWhole(stream).output == stream.plain) << stream.what;
    }
  }
}

}  // namespace
}  // namespace sfx
