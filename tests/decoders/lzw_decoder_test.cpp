#include "decoders/lzw_decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "decoders/decoder_contract.h"
#include "decoders/method_table.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kClear = 256;

struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

// Lays codes out by hand: groups of up to 8 codes of one width, each group as many bytes as its
// width, the group of a clear code padded out, the last group cut to the bytes its codes need.
class CodeStream {
 public:
  CodeStream& Add(uint16_t code, int width) {
    if (count_ == 8 || width != width_) Flush();
    width_ = width;
    codes_.push_back(code);
    ++count_;
    if (code == kClear) count_ = 8;
    return *this;
  }
  Bytes Finish() {
    Flush(false);
    return bytes_;
  }

 private:
  void Flush(bool full = true) {
    if (codes_.empty()) return;
    size_t start = bytes_.size();
    bytes_.resize(start + (full ? width_ : (codes_.size() * width_ + 7) / 8), 0);
    for (size_t i = 0; i < codes_.size(); ++i) {
      for (int bit = 0; bit < width_; ++bit) {
        size_t at = i * width_ + bit;
        if (codes_[i] >> bit & 1) bytes_[start + at / 8] |= static_cast<uint8_t>(1 << at % 8);
      }
    }
    codes_.clear();
    count_ = 0;
  }
  Bytes bytes_;
  std::vector<uint16_t> codes_;
  int width_ = 9;
  int count_ = 0;
};

Bytes Codes9(std::initializer_list<uint16_t> codes) {
  CodeStream stream;
  for (uint16_t code : codes) stream.Add(code, 9);
  return stream.Finish();
}

// A hundred byte codes before the given codes and forty after them, so that the given ones come
// where input and room are plentiful; the plain bytes of the hundred are put before `plain`.
struct DeepStream {
  Bytes packed;
  Bytes plain;
};
DeepStream Deep(std::initializer_list<uint16_t> codes, Bytes plain) {
  CodeStream stream;
  Bytes lead;
  for (int i = 0; i < 100; ++i) {
    lead.push_back(static_cast<uint8_t>('a' + i % 26));
    stream.Add(lead.back(), 9);
  }
  for (uint16_t code : codes) stream.Add(code, 9);
  for (int i = 0; i < 40; ++i) stream.Add('z', 9);
  lead.insert(lead.end(), plain.begin(), plain.end());
  return {stream.Finish(), lead};
}

test::HarnessResult Decode(const Bytes& packed, uint16_t maxBits, bool runStage,
                           size_t chunk = 65024, uint16_t room = 4096) {
  auto work = std::make_unique<WorkArea>();
  LzwInit(work.get(), maxBits, runStage ? 1 : 0);
  auto call = [&work](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount,
                      uint16_t last) {
    return LzwDecode(in, inCount, out, outCount, work.get(), last);
  };
  return test::RunBlockDecoder(call, packed, chunk, room);
}

struct StreamCase {
  const char* what;
  bool runStage;
  Bytes packed;
  Bytes plain;
};

TEST(LzwDecode, DecodesGroupsClearsAndDamagedStreams) {
  const StreamCase cases[] = {
      {"one code in a last group of two bytes", false, {0x41, 0x00}, {0x41}},
      {"code equal to nextFree", false, {0x61, 0x02, 0x02}, {0x61, 0x61, 0x61}},
      {"empty stream", false, {}, {}},
      {"a single byte holds no code", false, {0x41}, {}},
      {"clear skips the rest of its group",
       false,
       {0x41, 0x84, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43, 0x02, 0x02},
       {0x41, 0x42, 0x43, 0x43, 0x43}},
      {"skipped bits are never read",
       false,
       {0x41, 0x84, 0x00, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x43, 0x02, 0x02},
       {0x41, 0x42, 0x43, 0x43, 0x43}},
      {"last group of one byte after a clear",
       false,
       {0x41, 0x84, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43},
       {0x41, 0x42}},
      {"code above nextFree decodes as nextFree would",
       false,
       Codes9({65, 66, 300}),
       {0x41, 0x42, 0x42, 0x42}},
      {"then an undefined previous code ends the member",
       false,
       Codes9({65, 66, 300, 400, 65}),
       {0x41, 0x42, 0x42, 0x42}},
      {"an entry code first ends the member", false, Codes9({300, 65}), {}},
      {"chain through an entry not defined since the clear",
       false,
       Codes9({65, 66, 300, 65, 259, 65}),
       {0x41, 0x42, 0x42, 0x42, 0x41}},
      {"chain that loops on itself",
       false,
       Codes9({65, 66, 259, 65, 259, 65}),
       {0x41, 0x42, 0x42, 0x42, 0x41}},
      {"run stage: run of five", true, Codes9({0x41, 0x90, 0x05}), Bytes(5, 0x41)},
      {"run stage: escaped marker is not the byte a run repeats",
       true,
       Codes9({0x41, 0x90, 0x00, 0x90, 0x03}),
       {0x41, 0x90, 0x41, 0x41}},
      {"run stage: count 1", true, Codes9({0x41, 0x90, 0x01}), {0x41}},
      {"run stage: marker and count inside one string",
       true,
       Codes9({0x41, 0x90, 0x05, 258, 0x42}),
       {0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x42}},
      {"run stage: run before any plain byte repeats 00h",
       true,
       Codes9({0x90, 0x03}),
       {0x00, 0x00}},
  };
  // The hundred byte codes leave nextFree at 356 and 'v' as the previous string. A code past
  // nextFree becomes a prefix before it is defined: 357 then 'A' define 357 as itself plus 'A';
  // 358, 'A' and 'B' define 357 as 358 plus 'A' and 358 as "AB", so that 357 is "ABA".
  const Bytes zs(40, 'z');
  auto then = [](Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
  };
  const DeepStream selfLinked = Deep({357, 'A', 357}, {'v', 'v', 'A'});
  const DeepStream linkedForward =
      Deep({358, 'A', 'B', 357, 'C'}, then({'v', 'v', 'A', 'B', 'A', 'B', 'A', 'C'}, zs));
  const DeepStream good = Deep({356, 'A', 357}, then({'v', 'v', 'A', 'v', 'v', 'A'}, zs));
  const StreamCase deepCases[] = {
      {"deep in a stream: chain that loops on itself", false, selfLinked.packed, selfLinked.plain},
      {"deep in a stream: chain through an entry defined after it",
       false,
       linkedForward.packed,
       linkedForward.plain},
      {"deep in a stream: the previous string plus its first byte", false, good.packed,
       good.plain},
  };
  const std::pair<size_t, uint16_t> splits[] = {{65024, 4096}, {1, 1}, {5, 3}};
  // Besides those, rooms that end a call right after the hundred bytes, or inside the damage, so
  // that the entries a damaged code leaves are used in a later call, with room enough for the wide
  // path.
  const std::pair<size_t, uint16_t> deepSplits[] = {{65024, 4096}, {1, 1},       {5, 3},
                                                    {65024, 100},  {65024, 101}, {65024, 102},
                                                    {65024, 103},  {65024, 104}};
  for (const auto& c : deepCases) {
    for (auto [chunk, room] : deepSplits) {
      auto result = Decode(c.packed, 13, c.runStage, chunk, room);
      EXPECT_TRUE(result.completed) << c.what << " chunk " << chunk << " room " << room;
      EXPECT_EQ(result.output, c.plain) << c.what << " chunk " << chunk << " room " << room;
    }
  }
  for (const auto& c : cases) {
    for (auto [chunk, room] : splits) {
      auto result = Decode(c.packed, 13, c.runStage, chunk, room);
      EXPECT_TRUE(result.completed) << c.what << " chunk " << chunk << " room " << room;
      EXPECT_EQ(result.output, c.plain) << c.what << " chunk " << chunk << " room " << room;
    }
  }
}

// The width that the i-th code after a clear (from 1) is read at, as the dictionary grows.
int WidthOfCode(int index, int maxBits) {
  if (maxBits < 9) return 9;
  const int lastCodeOfWidth[] = {256, 768, 1792, 3840};
  int width = 9;
  for (int last : lastCodeOfWidth) {
    if (index <= last || width == maxBits + (maxBits == 9 ? 1 : 0)) return width;
    ++width;
  }
  return width;
}

TEST(LzwDecode, WidensCodesAsTheDictionaryGrowsAndStopsWhenItIsFull) {
  struct WidthCase {
    int maxBits;
    int literals;
    uint16_t lastEntry;  // read after the literals: the dictionary's last entry
  };
  const WidthCase cases[] = {
      {13, 9000, 8191}, {12, 5000, 4095}, {11, 2500, 2047}, {10, 1000, 1023}, {9, 600, 511}};
  for (const auto& c : cases) {
    CodeStream stream;
    Bytes plain;
    for (int i = 1; i <= c.literals; ++i) {
      uint8_t literal = static_cast<uint8_t>(i * 7 + i / 256);
      stream.Add(literal, WidthOfCode(i, c.maxBits));
      plain.push_back(literal);
    }
    // Entry e is defined by code e - 255, from that code's predecessor and its own first byte; no
    // later code replaces it.
    stream.Add(c.lastEntry, WidthOfCode(c.literals + 1, c.maxBits));
    int definer = c.lastEntry - 255;
    plain.push_back(plain[definer - 2]);
    plain.push_back(plain[definer - 1]);
    // A clear at the full width brings the width back to 9.
    stream.Add(kClear, WidthOfCode(c.literals + 2, c.maxBits)).Add('x', 9).Add('y', 9);
    plain.push_back('x');
    plain.push_back('y');

    auto result = Decode(stream.Finish(), c.maxBits, false);
    EXPECT_TRUE(result.completed) << "max bits " << c.maxBits;
    EXPECT_EQ(result.output, plain) << "max bits " << c.maxBits;
  }
}

TEST(LzwDecode, MaxBitsBelowNineKeepsNineBitByteCodes) {
  for (uint16_t maxBits : {0, 8}) {
    CodeStream stream;
    Bytes plain;
    for (int i = 0; i < 600; ++i) {
      stream.Add(static_cast<uint8_t>(i), 9);
      plain.push_back(static_cast<uint8_t>(i));
    }
    // With no entries, any code above 256 is the previous string plus its first byte.
    stream.Add(300, 9);
    plain.push_back(0x57);
    plain.push_back(0x57);
    auto result = Decode(stream.Finish(), maxBits, false);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.output, plain) << "max bits " << maxBits;
  }
}

// Two full groups of eight 9-bit literals, and the first 2 bytes of a third.
Bytes TwentyBytesOfCodes() {
  CodeStream stream;
  for (int i = 0; i < 24; ++i) stream.Add(static_cast<uint16_t>('a' + i), 9);
  Bytes packed = stream.Finish();
  packed.resize(20);
  return packed;
}

TEST(LzwDecode, AStopPointItNeverLeavesEndsTheMember) {
  const Bytes packed = TwentyBytesOfCodes();
  auto work = std::make_unique<WorkArea>();
  LzwInit(work.get(), 13, 0);
  reinterpret_cast<LzwState*>(work.get())->record.mode = 99;
  uint8_t out[64];
  uint16_t in = 20, room = 64;
  EXPECT_EQ(LzwDecode(packed.data(), &in, out, &room, work.get(), 0), kMemberComplete);
  EXPECT_EQ(room, 0);
}

TEST(LzwDecode, ConsumesAGroupOnlyWhenMovingPastIt) {
  const Bytes packed = TwentyBytesOfCodes();
  auto work = std::make_unique<WorkArea>();
  auto& state = *reinterpret_cast<LzwState*>(work.get());
  uint8_t out[64];

  LzwInit(work.get(), 13, 0);
  uint16_t in = 20, room = 64;
  EXPECT_EQ(LzwDecode(packed.data(), &in, out, &room, work.get(), 0), 0);
  EXPECT_EQ(in, 20);
  EXPECT_EQ(room, 16);
  // Packed fields are read by value: gtest would bind references to them.
  EXPECT_EQ(uint16_t{state.record.mode}, kLzwCarry);
  EXPECT_EQ(uint16_t{state.carryCount}, 2);

  // Room for ten bytes runs out inside the second group: only the first group is consumed.
  LzwInit(work.get(), 13, 0);
  in = 20, room = 10;
  EXPECT_EQ(LzwDecode(packed.data(), &in, out, &room, work.get(), 0), 0);
  EXPECT_EQ(in, 9);
  EXPECT_EQ(room, 10);
  in = 11, room = 64;
  EXPECT_EQ(LzwDecode(packed.data() + 9, &in, out, &room, work.get(), 0), 0);
  EXPECT_EQ(in, 11);
  EXPECT_EQ(room, 6);
  EXPECT_EQ(Bytes(out, out + 6), (Bytes{'k', 'l', 'm', 'n', 'o', 'p'}));
}

TEST(LzwDecode, GroupCutShortByTheEndOfTheDataYieldsAllItsCodesWhateverTheRoom) {
  // Three 9-bit codes in 4 bytes arrive with the last flag clear; the data then end with nothing
  // more.
  const Bytes packed = Codes9({'A', 'B', 'C'});
  for (uint16_t roomPerCall : {1, 2, 100}) {
    auto work = std::make_unique<WorkArea>();
    LzwInit(work.get(), 13, 0);
    uint8_t out[100];
    uint16_t in = static_cast<uint16_t>(packed.size()), room = 100;
    ASSERT_EQ(LzwDecode(packed.data(), &in, out, &room, work.get(), 0), 0);
    ASSERT_EQ(in, packed.size());
    Bytes produced;
    uint8_t done = 0;
    for (int call = 0; call < 10 && !done; ++call) {
      in = 0, room = roomPerCall;
      done = LzwDecode(nullptr, &in, out, &room, work.get(), 1);
      produced.insert(produced.end(), out, out + room);
    }
    EXPECT_EQ(done, 1);
    EXPECT_EQ(produced, (Bytes{'A', 'B', 'C'})) << "room " << roomPerCall;
  }
}

}  // namespace
}  // namespace sfx
