#include "decoders/method_table.h"
#include "pack/lzw_encoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "decoders/lzw_decoder.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

struct Decoded {
  test::HarnessResult result;
  int clears = 0;  // times the decoder's dictionary was seen to start again
};

// Expands packed data the way the stub does for the method: method 8 hands its first byte over as
// the maximum width.
Decoded Expand(uint8_t method, const Bytes& packed) {
  auto work = std::make_unique<WorkArea>();
  // The same bytes seen as the decoder's state, so that nextFree can be read after each call.
  auto& state = *reinterpret_cast<LzwState*>(work.get());
  std::span<const uint8_t> codes = packed;
  if (method == 8) {
    LzwInit(work.get(), packed.at(0), 1);
    codes = codes.subspan(1);
  } else {
    LzwInit(work.get(), 13, 0);
  }
  Decoded decoded;
  uint16_t lastNextFree = 0;
  auto call = [&](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount,
                  uint16_t last) {
    uint8_t done = LzwDecode(in, inCount, out, outCount, work.get(), last);
    if (!done) {
      // nextFree grows as strings are added, so a lower value than after the previous call means a
      // clear in between. A clear after which it climbs past the old value within one call goes
      // unseen, so the count is a lower bound.
      if (state.record.nextFree < lastNextFree) ++decoded.clears;
      lastNextFree = state.record.nextFree;
    }
    return done;
  };
  decoded.result = test::RunBlockDecoder(call, codes, 65024, 1024);
  return decoded;
}

Bytes Text(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the",   "member", "archive", "packed", "code", "group", "width", "clear", "string",
      "entry", "byte",   "of",      "and",    "to",   "in",    "stub",  "table", "dictionary"};
  // The C++ standard fixes this engine's output, and % stands in for a library distribution, so a
  // seed gives the same text on each platform.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    text += kWords[random() % std::size(kWords)];
    text += (random() % 9 == 0) ? ".\r\n" : " ";
  }
  text.resize(size);
  return {text.begin(), text.end()};
}

Bytes Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

TEST(LzwEncoder, Method8StartsWithItsMaxBitsAndMethod9WithCodes) {
  // 0x41 goes out as one code wider than 8 bits, low bits first, which is why a zero byte follows.
  // Without data, method 8 still writes its width, 13 by default, and method 9 writes nothing.
  EXPECT_EQ(LzwEncoder(8, 11).Encode(Bytes{0x41}), (Bytes{11, 0x41, 0x00}));
  EXPECT_EQ(LzwEncoder(8).Encode(Bytes{}), Bytes{13});
  EXPECT_EQ(LzwEncoder(9).Encode(Bytes{0x41}), (Bytes{0x41, 0x00}));
  EXPECT_EQ(LzwEncoder(9).Encode(Bytes{}), Bytes{});
}

TEST(LzwEncoder, ClearsTheFullDictionaryWhenTheDataChange) {
  const Bytes stationary = Text(300000, 6);
  const Bytes shifting = Join({Text(100000, 7), Noise(100000, 8), Text(100000, 9)});
  for (uint8_t method : {8, 9}) {
    LzwEncoder encoder(method);
    auto same = Expand(method, encoder.Encode(stationary));
    auto changed = Expand(method, encoder.Encode(shifting));
    // The clear counts mean something only if the data came back whole, so that is asserted first.
    ASSERT_EQ(same.result.output, stationary);
    ASSERT_EQ(changed.result.output, shifting);
    EXPECT_EQ(same.clears, 0) << "method " << int(method);
    EXPECT_GE(changed.clears, 1) << "method " << int(method);
  }
}

TEST(LzwEncoder, UsesTheDictionary) {
  // A few dozen words: the strings grow long and the codes few.
  const Bytes text = Text(200000, 10);
  EXPECT_LT(LzwEncoder(9).Encode(text).size(), text.size() / 3);
  EXPECT_LT(LzwEncoder(8).Encode(Bytes(100000, 0)).size(), 2000u);
}

}  // namespace
}  // namespace sfx
