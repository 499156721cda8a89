#include "decoders/method10_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "decoders/decoder_contract.h"
#include "decoders/method10_state.h"
#include "decoders/method_table.h"
#include "pack/method10_encoder.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

// A WorkArea holding leftovers of an earlier user, as the real one does between members.
struct WorkArea {
  alignas(16) std::array<uint8_t, kWorkAreaSize> bytes;

  explicit WorkArea(uint32_t leftoverSeed = 1) {
    std::mt19937 random(leftoverSeed);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    Method10Init(bytes.data());
  }

  const Method10Scalars& scalars() const {
    return reinterpret_cast<const Method10State*>(bytes.data())->scalars;
  }

  test::BlockCall Call() {
    return [this](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount,
                  uint16_t last) { return Method10Decode(in, inCount, out, outCount, bytes.data(), last); };
  }
};

test::HarnessResult Decode(const Bytes& packed, size_t chunk = 65024, uint16_t room = 4096) {
  auto work = std::make_unique<WorkArea>();
  return test::RunBlockDecoder(work->Call(), packed, chunk, room);
}

Bytes operator+(Bytes left, const Bytes& right) {
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

// Writes a code stream by hand. It follows mode and code width by their closed forms rather than the
// decoder's bookkeeping: shared mode while 375 of the last 500 counted codes are entry codes, and at
// least bit_width(highestEntry) bits in flagged mode, bit_width(highestEntry + 256) in shared mode.
class CodeStream {
 public:
  CodeStream& Literal(uint8_t byte) {
    if (flagged_) {
      Put(0, 1);
      Put(byte, 8);
    } else {
      Put(255u - byte, width_);
    }
    Count(false);
    return *this;
  }

  CodeStream& Entry(uint16_t entry) {
    if (flagged_) Put(1, 1);
    Put(flagged_ ? entry : entry + 256u, width_);
    Count(true);
    return *this;
  }

  // The stream so far, without an end code.
  Bytes Unterminated() const {
    Bytes out = bytes_;
    if (pendingBits_ > 0) out.push_back(static_cast<uint8_t>(pending_));
    return out;
  }

  Bytes End() {
    if (flagged_) Put(1, 1);
    Put(flagged_ ? 0 : 256, width_);
    return Unterminated();
  }

  bool flagged() const { return flagged_; }
  unsigned highestEntry() const { return highestEntry_; }

 private:
  void Put(uint32_t value, unsigned width) {
    for (unsigned bit = 0; bit < width; ++bit) {
      pending_ |= ((value >> bit) & 1u) << pendingBits_;
      if (++pendingBits_ == 8) {
        bytes_.push_back(static_cast<uint8_t>(pending_));
        pending_ = 0;
        pendingBits_ = 0;
      }
    }
  }

  void Count(bool entryCode) {
    if (codes_++ == 0) return;
    history_.push_back(entryCode);
    if (history_.size() > 500) history_.pop_front();
    flagged_ = std::count(history_.begin(), history_.end(), true) < 375;
    if (highestEntry_ < 7935) ++highestEntry_;
    unsigned wanted = std::bit_width(flagged_ ? highestEntry_ : highestEntry_ + 256);
    width_ = std::max(width_, wanted);
  }

  Bytes bytes_;
  uint32_t pending_ = 0;
  unsigned pendingBits_ = 0;
  size_t codes_ = 0;
  std::deque<bool> history_;
  bool flagged_ = true;
  unsigned highestEntry_ = 0;
  unsigned width_ = 1;
};

struct DecodeCase {
  std::string name;
  Bytes packed;
  Bytes expanded;
};

void ExpectExpands(const DecodeCase& c) {
  SCOPED_TRACE(c.name);
  auto result = Decode(c.packed);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.output, c.expanded);
}

TEST(Method10Decode, ExpandsCodesAndTheirRunStage) {
  const DecodeCase cases[] = {
      {"worked example", {0x82, 0x08, 0x3D, 0x41, 0x01}, {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41}},
      {"end code alone", {0x01}, {}},
      {"no packed bytes", {}, {}},
      {"entry code above highestEntry reads as FFh", CodeStream().Literal(0x41).Entry(1).End(),
       {0x41, 0xFF}},
      {"marker and count in different codes", CodeStream().Literal(0x41).Literal(0x90).Literal(0x05).End(),
       {0x41, 0x41, 0x41, 0x41, 0x41}},
      {"marker and count inside one entry's string",
       CodeStream().Literal(0x41).Literal(0x90).Literal(0x03).Entry(2).End(), Bytes(5, 0x41)},
      {"90h 00h is a plain 90h that a run does not repeat",
       CodeStream().Literal(0x41).Literal(0x90).Literal(0x00).Literal(0x90).Literal(0x03).End(),
       {0x41, 0x90, 0x41, 0x41}},
      {"count 1 adds nothing", CodeStream().Literal(0x41).Literal(0x90).Literal(0x01).End(), {0x41}},
      {"marker pending at the end code is dropped", CodeStream().Literal(0x41).Literal(0x90).End(), {0x41}},
      {"run before any plain byte repeats 00h", CodeStream().Literal(0x90).Literal(0x03).End(), {0, 0}},
      {"data ending without an end code", CodeStream().Literal(0x41).Literal(0x42).Unterminated(),
       {0x41, 0x42}},
  };
  for (const auto& c : cases) ExpectExpands(c);
}

TEST(Method10Decode, ReportsConsumedOnlyBytesWhoseEighthBitWasTaken) {
  auto work = std::make_unique<WorkArea>();
  const Bytes packed = {0x82, 0x08, 0x3D, 0x41, 0x01};
  uint16_t inCount = 5;
  uint16_t outCount = 1;
  uint8_t out[8] = {};
  // The first literal takes 9 bits: the second byte has been started, not consumed.
  EXPECT_EQ(Method10Decode(packed.data(), &inCount, out, &outCount, work->bytes.data(), 0), kCallAgain);
  EXPECT_EQ(inCount, 1);
  EXPECT_EQ(outCount, 1);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(work->scalars().bitPos, 1);
}

TEST(Method10Decode, EndCodeConsumesEverythingOffered) {
  auto work = std::make_unique<WorkArea>();
  const Bytes packed = {0x01, 0xAA, 0xBB};
  uint16_t inCount = 3;
  uint16_t outCount = 100;
  uint8_t out[100];
  EXPECT_EQ(Method10Decode(packed.data(), &inCount, out, &outCount, work->bytes.data(), 0), kMemberComplete);
  EXPECT_EQ(inCount, 3);
  EXPECT_EQ(outCount, 0);
}

// 375 entry codes among the last 500 select shared mode for the next code; the literals that follow
// push the count back below 375 once the entry codes leave the ring.
TEST(Method10Decode, SwitchesModeAtTheThresholdBothWays) {
  CodeStream stream;
  stream.Literal(0x41);
  Bytes expected = {0x41};
  for (int i = 0; i < 374; ++i) {
    stream.Entry(1);  // entry 1 is 41 FFh, made from the first code and the first entry code's FFh
    expected = expected + (i == 0 ? Bytes{0xFF} : Bytes{0x41, 0xFF});
  }
  ASSERT_TRUE(stream.flagged());
  stream.Entry(1);
  expected = expected + Bytes{0x41, 0xFF};
  ASSERT_FALSE(stream.flagged());
  // In shared mode these are the values 255, 0 and 190.
  stream.Literal(0x00).Literal(0xFF).Literal(0x41);
  expected = expected + Bytes{0x00, 0xFF, 0x41};
  while (!stream.flagged()) {
    stream.Literal(0x33);
    expected.push_back(0x33);
  }
  stream.Literal(0x44).Entry(1);
  expected = expected + Bytes{0x44, 0x41, 0xFF};
  ExpectExpands({"mode switches", stream.End(), expected});
}

TEST(Method10Decode, FullDictionaryRecyclesTheFirstEntryOfLowestAgeAfterTheHand) {
  CodeStream stream;
  stream.Literal(0x41);
  Bytes expected = {0x41, 0xFF};
  stream.Entry(1);
  while (stream.highestEntry() < 7935) {
    stream.Entry(1);
    expected = expected + Bytes{0x41, 0xFF};
  }
  // The first sweep visits 2 to 7935, then 1: entry 2 is the first of the lowest age and becomes
  // 41 FF 42. Using it refreshes it, so the next sweep stops at entry 3, which becomes 42 41; the
  // sweep after using that stops at entry 4.
  stream.Literal(0x42).Entry(2).Entry(3);
  expected = expected + Bytes{0x42, 0x41, 0xFF, 0x42, 0x42, 0x41};

  // Without an end code and with more input to come, the call suspends and stores its state.
  const Bytes packed = stream.Unterminated();
  auto work = std::make_unique<WorkArea>();
  Bytes out(expected.size() + 100);
  uint16_t inCount = static_cast<uint16_t>(packed.size());
  uint16_t outCount = static_cast<uint16_t>(out.size());
  EXPECT_EQ(Method10Decode(packed.data(), &inCount, out.data(), &outCount, work->bytes.data(), 0),
            kCallAgain);
  out.resize(outCount);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(work->scalars().highestEntry, 7935);
  EXPECT_EQ(work->scalars().sweepHand, 4);
  EXPECT_EQ(work->scalars().codeWidth, 13);
}

// Damaged chains: the walk stops at a prefix it cannot follow, the string then starts with FFh.
TEST(Method10Decode, DamagedChainsStayInsideTheArraysAndEnd) {
  CodeStream wide;
  Bytes wideExpected;
  while (wide.highestEntry() < 4096) {
    wide.Literal('a');
    wideExpected.push_back('a');
  }
  // At 13 bits in flagged mode, 7936 and 8191 name no entry; the entry made from 7936 has a prefix
  // past the arrays.
  const uint16_t madeFrom7936 = static_cast<uint16_t>(wide.highestEntry() + 3);
  wide.Entry(8191).Entry(7936).Literal('q').Entry(madeFrom7936);
  wideExpected = wideExpected + Bytes{0xFF, 0xFF, 'q', 0xFF, 'q'};

  // Entry 6 is made from the code 6 that named no entry yet, so it is its own prefix.
  CodeStream loop;
  loop.Literal('a').Literal('b').Literal('c').Literal('d').Literal('e').Entry(6).Literal('z').Entry(6);
  Bytes loopExpected = Bytes{'a', 'b', 'c', 'd', 'e', 0xFF, 'z', 0xFF} + Bytes(7935, 'z');

  const DecodeCase cases[] = {
      {"prefix past the arrays", wide.End(), wideExpected},
      {"chain that loops fills the stack once", loop.End(), loopExpected},
  };
  for (const auto& c : cases) ExpectExpands(c);
}

TEST(Method10Decode, AStopPointItNeverLeavesEndsTheMember) {
  auto work = std::make_unique<WorkArea>();
  reinterpret_cast<Method10State*>(work->bytes.data())->scalars.mode = 99;
  const uint8_t packed[4] = {0x83, 0x00, 0x00, 0x00};
  uint8_t out[64];
  uint16_t in = 4, room = 64;
  EXPECT_EQ(Method10Decode(packed, &in, out, &room, work->bytes.data(), 0), kMemberComplete);
  EXPECT_EQ(room, 0);
}

Bytes SampleData(std::mt19937& random, size_t size) {
  static const char* const kWords[] = {"block ", "decoder ", "\x90", "entry ", "run\n", "code ", "age "};
  Bytes data;
  while (data.size() < size) {
    switch (random() % 4) {
      case 0:
        data.insert(data.end(), random() % 300, static_cast<uint8_t>(random()));
        break;
      case 1:
        data.push_back(static_cast<uint8_t>(random()));
        break;
      default: {
        std::string word = kWords[random() % std::size(kWords)];
        data.insert(data.end(), word.begin(), word.end());
      }
    }
  }
  data.resize(size);
  return data;
}

// Rooms far below what the expansion loop offers, down to one byte of input and room per call: the
// piecewise writing of strings and runs gives the bytes of a single call.
TEST(Method10Decode, RoomsDownToOneByteGiveTheSameBytes) {
  std::mt19937 random(11);
  const Method10Encoder encoder;
  for (size_t size : {size_t{1}, size_t{700}, size_t{20000}, size_t{120000}}) {
    const Bytes data = SampleData(random, size);
    const Bytes packed = encoder.Encode(data);
    auto whole = Decode(packed);
    ASSERT_TRUE(whole.completed);
    ASSERT_EQ(whole.output, data);
    if (size <= 20000) {
      auto single = Decode(packed, 1, 1);
      EXPECT_TRUE(single.completed);
      EXPECT_EQ(single.output, data) << "one byte of input and room per call, size " << size;
    }
    // Room just above what a whole short code needs makes longer strings and runs overrun it, so
    // that codes taken whole hand their strings on to the piecewise writing.
    struct Split {
      size_t maxChunk;
      unsigned minRoom, maxRoom;
    };
    const Split splits[] = {{5000, 1, 2}, {3, 1, 4096}, {5000, 1, 4096}, {3, 1, 2},
                            {5000, 1, 4096}, {3, 1, 4096}, {5000, 16, 40}, {65024, 14, 300}};
    for (size_t split = 0; split < std::size(splits); ++split) {
      const Split& limits = splits[split];
      auto work = std::make_unique<WorkArea>(random());
      auto result = test::RunBlockDecoder(
          work->Call(), packed, [&] { return 1 + random() % limits.maxChunk; },
          [&] {
            return static_cast<uint16_t>(limits.minRoom + random() % (limits.maxRoom - limits.minRoom + 1));
          });
      EXPECT_TRUE(result.completed);
      EXPECT_EQ(result.output, data) << "size " << size << ", split " << split;
    }
  }
}

// A run that leaves no room before the rest of its string: the rest waits for the next call. Short
// strings holding runs, 90h 00h and plain bytes meet the end of the room at every offset.
TEST(Method10Decode, RunsThatFillTheRoomLeaveTheRestOfTheirString) {
  Bytes data;
  for (int i = 0; i < 2000; ++i) {
    data.push_back('x');
    data.insert(data.end(), 4 + i % 7 * 5, 'r');
    data.push_back(i % 2 == 0 ? 0x90 : 'y');
  }
  const Bytes packed = Method10Encoder().Encode(data);
  for (uint16_t room = 16; room <= 128; ++room) {
    auto result = Decode(packed, packed.size(), room);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.output, data) << "room " << room;
  }

  // The entry 9 holds 90h N 90h 00h: a run, then a 90h that may find no room.
  for (uint8_t count : {uint8_t{17}, uint8_t{20}, uint8_t{33}}) {
    CodeStream stream;
    stream.Literal('x').Literal(0x90).Literal(count).Literal(0x90).Literal(0).Literal('z');
    stream.Entry(2).Entry(4).Entry(7).Literal(0).Entry(9);
    for (int i = 0; i < 10; ++i) stream.Literal('e');
    const Bytes run(count - 1u, 'z');
    const Bytes expected = Bytes(count, 'x') + Bytes{0x90, 'z'} + run + Bytes{0x90} + run + Bytes{0x90} + run +
                           Bytes{0x90} + Bytes(10, 'e');
    const Bytes packedByHand = stream.End();
    for (uint16_t room = 16; room <= 300; ++room) {
      auto result = Decode(packedByHand, packedByHand.size(), room);
      EXPECT_TRUE(result.completed);
      EXPECT_EQ(result.output, expected) << "count " << int{count} << ", room " << room;
    }
  }
}

}  // namespace
}  // namespace sfx
