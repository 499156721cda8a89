#include "decoders/method11_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "decoders/decoder_contract.h"
#include "decoders/method11_prefix_code.h"
#include "decoders/method_table.h"
#include "pack/method11_encoder.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using method11::PrefixLength;
using method11::PrefixValue;


struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

// A fresh WorkArea holding what a previous decoder might have left there.
std::unique_ptr<WorkArea> DirtyWorkArea() {
  auto area = std::make_unique<WorkArea>();
  std::memset(area->bytes, 0xA5, sizeof area->bytes);
  return area;
}

Method11State& StateOf(WorkArea& area) { return *reinterpret_cast<Method11State*>(area.bytes); }

// Packed data written field by field, first stream bit first.
class Stream {
 public:
  Stream(uint16_t wordCount, uint8_t width, const std::vector<uint16_t>& words) {
    bytes_ = {static_cast<uint8_t>(wordCount), static_cast<uint8_t>(wordCount >> 8), width};
    for (uint16_t word : words) Value(word, width);
  }
  // Code bits as written in a code table, first bit on the left.
  Stream& Code(const std::string& text) {
    for (char c : text) Bit(c == '1');
    return *this;
  }
  Stream& Value(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) Bit((value >> i) & 1);
    return *this;
  }
  std::vector<uint8_t> Bytes() const { return bytes_; }

 private:
  void Bit(bool bit) {
    if (used_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= static_cast<uint8_t>(1u << (used_ % 8));
    ++used_;
  }
  std::vector<uint8_t> bytes_;
  size_t used_ = 0;
};

// Ten words, root pair at 8: a = 00, b = 01, end = 100, match 3 = 101, match 4 = 110, match 10 = 111.
constexpr uint16_t kN = 10;
const std::vector<uint16_t> kSmallTree = {kN + 'a', kN + 'b', kN + 256, kN + 257, kN + 258,
                                          kN + 264, 2,        4,        0,        6};
constexpr const char* kA = "00";
constexpr const char* kB = "01";
constexpr const char* kEnd = "100";
constexpr const char* kMatch3 = "101";
constexpr const char* kMatch4 = "110";
constexpr const char* kMatch10 = "111";

Stream SmallTree(uint8_t width = 9) { return Stream(kN, width, kSmallTree); }

test::BlockCall CallOn(WorkArea& area) {
  return [&area](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount, uint16_t last) {
    return Method11Decode(in, inCount, out, outCount, area.bytes, last);
  };
}

// Room as small as the decoder allows: any at least 1, and more than the pending match where a call
// goes on with one without a new room check. A match waiting for room is offered just too little
// now and then.
uint16_t SmallestRooms(WorkArea& area, std::mt19937& random, unsigned largest) {
  const Method11State& state = StateOf(area);
  if (state.resumeState == kM11DistancePrefix || state.resumeState == kM11ExtraBits) {
    return static_cast<uint16_t>(state.matchLength + 1 + random() % 4);
  }
  if (state.resumeState == kM11MatchRoom) return static_cast<uint16_t>(state.matchLength + random() % 3);
  return static_cast<uint16_t>(1 + random() % largest);
}

test::HarnessResult Decode(const std::vector<uint8_t>& packed, size_t chunk = 65024, uint16_t room = 4096) {
  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  return test::RunBlockDecoder(CallOn(*area), packed, chunk, room);
}

std::string Text(const test::HarnessResult& result) { return {result.output.begin(), result.output.end()}; }

TEST(Method11PrefixCode, IsACompleteCodeWithTheLengthsAndOrderOfTheTable) {
  unsigned perLength[9] = {};
  double kraft = 0;
  for (unsigned p = 0; p < 64; ++p) {
    ++perLength[PrefixLength[p]];
    kraft += 1.0 / (1u << PrefixLength[p]);
    const auto code = method11::kPrefixCodes[p];
    // Every look-ahead that begins with this code finds this prefix.
    for (unsigned rest = 0; rest < (1u << (8 - code.length)); ++rest) {
      EXPECT_EQ(PrefixValue[code.bits | rest << code.length], p);
    }
    if (p > 0 && PrefixLength[p - 1] == PrefixLength[p]) {
      EXPECT_LT(method11::kPrefixCodes[p - 1].bits, code.bits) << "codes of one length ascend, prefix " << p;
    }
    if (p >= 48) {
      EXPECT_EQ(code.bits, 0x0F | (p - 48) << 4) << "1111 then p - 48";
    }
  }
  EXPECT_EQ(kraft, 1.0);
  const unsigned expected[9] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
  for (unsigned length = 0; length <= 8; ++length) EXPECT_EQ(perLength[length], expected[length]) << length;
}

struct StreamCase {
  const char* name;
  std::vector<uint8_t> packed;
  std::string expected;
};

std::vector<StreamCase> HandBuiltStreams() {
  return {
      {"literals", SmallTree().Code(kA).Code(kB).Code(kA).Code(kEnd).Bytes(), "aba"},
      {"match before the first byte reads spaces",
       SmallTree().Code(kMatch3).Code("000").Code(kA).Code(kEnd).Bytes(), "   a"},
      {"distance 1 repeats the last byte", SmallTree().Code(kB).Code(kMatch10).Code("000").Code(kEnd).Bytes(),
       "bbbbbbbbbbb"},
      {"distance below the length repeats the pattern",
       SmallTree().Code(kA).Code(kB).Code(kMatch4).Code("0100").Code(kEnd).Bytes(), "ababab"},
      {"largest prefix without extra bits reaches 64 back",
       SmallTree().Code(kA).Code(kB).Code(kMatch4).Code("11111111").Code(kA).Code(kEnd).Bytes(), "ab    a"},
      // 60 + 3 bytes written: still no extra bits; prefix 2 is distance 3.
      {"no extra bits before four bytes",
       SmallTree().Code(kA).Code(kB).Code(kB).Code(kMatch3).Code("0010").Code(kEnd).Bytes(), "abbabb"},
      // 60 + 4 bytes: one extra bit; prefix 1 with extra 1 is distance 4.
      {"one extra bit from four bytes on",
       SmallTree()
           .Code(kA)
           .Code(kB)
           .Code(kB)
           .Code(kB)
           .Code(kMatch3)
           .Code("0100")
           .Value(1, 1)
           .Code(kA)
           .Code(kEnd)
           .Bytes(),
       "abbbabba"},
      // Words of 15 bits begin at bits 7, 6, 5... of their first byte and span three bytes.
      {"wide tree words", SmallTree(15).Code(kB).Code(kA).Code(kMatch4).Code("0010").Code(kEnd).Bytes(),
       "ba ba "},
  };
}

TEST(Method11Decode, DecodesHandBuiltStreamsWhateverTheSplit) {
  for (const auto& c : HandBuiltStreams()) {
    SCOPED_TRACE(c.name);
    auto whole = Decode(c.packed);
    EXPECT_TRUE(whole.completed);
    EXPECT_EQ(Text(whole), c.expected);
    auto area = DirtyWorkArea();
    Method11Init(area->bytes);
    std::mt19937 random(7);
    auto split = test::RunBlockDecoder(
        CallOn(*area), c.packed, [] { return size_t{1}; }, [&] { return SmallestRooms(*area, random, 3); });
    EXPECT_TRUE(split.completed);
    EXPECT_EQ(Text(split), c.expected);
  }
}

// One call with the given input and room.
struct CallResult {
  uint8_t result;
  uint16_t taken;
  std::string written;
};

CallResult Call(WorkArea& area, const std::vector<uint8_t>& packed, size_t from, size_t to, uint16_t room,
                uint16_t last = 0) {
  std::vector<uint8_t> out(room);
  uint16_t inCount = static_cast<uint16_t>(to - from);
  uint16_t outCount = room;
  const uint8_t result =
      Method11Decode(packed.data() + from, &inCount, out.data(), &outCount, area.bytes, last);
  return {result, inCount, std::string(out.begin(), out.begin() + outCount)};
}

TEST(Method11Decode, StopsForRoomBeforeAMatchAndAfterTheLastLiteral) {
  const auto packed = SmallTree().Code(kA).Code(kB).Code(kMatch4).Code("0100").Code(kEnd).Bytes();
  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  size_t at = 0;
  auto step = [&](uint16_t room) {
    auto r = Call(*area, packed, at, packed.size(), room, 1);
    at += r.taken;
    return r;
  };
  auto literals = step(2);
  EXPECT_EQ(literals.result, kCallAgain);
  EXPECT_EQ(literals.written, "ab");
  EXPECT_EQ(StateOf(*area).resumeState, kM11AfterLiteral);
  auto roomEqualToLength = step(4);
  EXPECT_EQ(roomEqualToLength.result, kCallAgain);
  EXPECT_EQ(roomEqualToLength.written, "");
  EXPECT_EQ(StateOf(*area).resumeState, kM11MatchRoom);
  auto oneMore = step(5);
  EXPECT_EQ(oneMore.result, kMemberComplete);
  EXPECT_EQ(oneMore.written, "abab");
}

TEST(Method11Decode, WritesNothingForAPendingMatchWithoutItsRoom) {
  // Byte 18 holds a, b, the match of 4 and one bit of its prefix: the prefix waits for byte 19.
  const auto packed = SmallTree(12).Code(kA).Code(kB).Code(kMatch4).Code("0100").Code(kEnd).Bytes();
  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  auto first = Call(*area, packed, 0, 19, 100);
  EXPECT_EQ(first.written, "ab");
  EXPECT_EQ(StateOf(*area).resumeState, kM11DistancePrefix);
  auto tooLittle = Call(*area, packed, 19, packed.size(), 4, 1);
  EXPECT_EQ(tooLittle.result, kCallAgain);
  EXPECT_EQ(tooLittle.taken, 0);
  EXPECT_EQ(tooLittle.written, "");
  auto enough = Call(*area, packed, 19, packed.size(), 5, 1);
  EXPECT_EQ(enough.result, kMemberComplete);
  EXPECT_EQ(enough.written, "abab");
}

TEST(Method11Decode, GoesOnAcrossTheEndOfTheHeaderAndInsideACode) {
  // 10 words of 12 bits end the header at byte 18; the next byte holds a, b, a and the first two bits
  // of a three-bit code.
  const auto packed = SmallTree(12).Code(kA).Code(kB).Code(kA).Code(kMatch3).Code("0010").Code(kEnd).Bytes();
  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  auto header = Call(*area, packed, 0, 18, 100);
  EXPECT_EQ(header.result, kCallAgain);
  EXPECT_EQ(header.taken, 18);
  EXPECT_EQ(StateOf(*area).resumeState, kM11CodeWalk);
  EXPECT_EQ(StateOf(*area).node, kN - 2);

  auto insideCode = Call(*area, packed, 18, 19, 100);
  EXPECT_EQ(insideCode.result, kCallAgain);
  EXPECT_EQ(insideCode.taken, 1);
  EXPECT_EQ(insideCode.written, "aba");
  EXPECT_EQ(StateOf(*area).resumeState, kM11CodeWalk);
  EXPECT_NE(StateOf(*area).node, kN - 2);

  auto rest = Call(*area, packed, 19, packed.size(), 100, 1);
  EXPECT_EQ(rest.result, kMemberComplete);
  EXPECT_EQ(rest.written, "aba");
}

TEST(Method11Decode, CompletesOnEmptyLastInputAtEveryEarlyPoint) {
  const auto packed = SmallTree(12).Code(kA).Code(kB).Code(kA).Code(kMatch3).Code("0010").Code(kEnd).Bytes();
  const struct {
    size_t cut;
    uint8_t point;
    const char* written;
  } cases[] = {{0, kM11WordCountLow, ""}, {1, kM11WordCountHigh, ""}, {2, kM11WordWidth, ""},
               {7, kM11TreeWords, ""},    {18, kM11CodeWalk, ""},     {19, kM11CodeWalk, "aba"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cut);
    auto area = DirtyWorkArea();
    Method11Init(area->bytes);
    auto first = Call(*area, packed, 0, c.cut, 100);
    EXPECT_EQ(first.result, kCallAgain);
    EXPECT_EQ(first.taken, c.cut);
    EXPECT_EQ(first.written, c.written);
    EXPECT_EQ(StateOf(*area).resumeState, c.point);
    auto last = Call(*area, packed, c.cut, c.cut, 100, 1);
    EXPECT_EQ(last.result, kMemberComplete);
    EXPECT_EQ(last.written, "");
  }
}

TEST(Method11Decode, StopsReadingAtTheEndSymbol) {
  auto packed = SmallTree(12).Code(kA).Code(kEnd).Bytes();
  const size_t used = packed.size();
  packed.insert(packed.end(), {0xFF, 0xFF, 0xFF});
  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  auto r = Call(*area, packed, 0, packed.size(), 100);
  EXPECT_EQ(r.result, kMemberComplete);
  EXPECT_EQ(r.written, "a");
  EXPECT_EQ(r.taken, used);
}

// Guards around the output room show writes past it.
test::HarnessResult DecodeGuarded(const std::vector<uint8_t>& packed, size_t chunk, uint16_t room) {
  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  bool overrun = false;
  auto call = [&](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount, uint16_t last) {
    const uint16_t offered = *outCount;
    std::memset(out + offered, 0xEE, 64);
    const uint8_t result = Method11Decode(in, inCount, out, outCount, area->bytes, last);
    for (unsigned i = 0; i < 64; ++i) overrun |= out[offered + i] != 0xEE;
    return result;
  };
  test::HarnessLimits limits;
  limits.maxOutput = 1 << 24;
  auto result = test::RunBlockDecoder(call, packed, chunk, room, limits);
  EXPECT_FALSE(overrun);
  return result;
}

TEST(Method11Decode, EndsUnusableTreeHeadersWithoutOutput) {
  const struct {
    const char* name;
    std::vector<uint8_t> packed;
  } cases[] = {
      {"no words", Stream(0, 9, {}).Code("0000").Bytes()},
      {"one word", Stream(1, 9, {1 + 'a'}).Code("0000").Bytes()},
      {"more words than the tree holds", Stream(630, 10, std::vector<uint16_t>(630, 630 + 'a')).Bytes()},
      {"width 0", Stream(4, 0, {}).Code("00000000000000").Bytes()},
      {"width 17", Stream(2, 17, {}).Value(2 + 'a', 17).Value(2 + 'b', 17).Code("0").Bytes()},
      {"pair index past the tree", Stream(4, 9, {3, 4 + 256, 4 + 'a', 0}).Code("0000").Bytes()},
      {"leaf above the longest match", Stream(2, 10, {2 + 510, 2 + 256}).Code("0000").Bytes()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = DecodeGuarded(c.packed, 65024, 4096);
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.output.empty());
  }
}

TEST(Method11Decode, ZerosPastTheEndFillAPrefixButNoCodeOrExtraBits) {
  // Code 0 is the longest match and code 1 the end: without an end, zeros past the data would repeat
  // the match. After the two tree words, the bits left in the header's last byte decide.
  const struct {
    uint8_t width;
    size_t written;
    const char* why;
  } cases[] = {
      {9, 255, "six bits: a whole match; then a code, and a prefix that runs over but whose three extra "
               "bits would be zeros"},
      {10, 255, "four bits: a code and prefix 0, then the next code would be zeros"},
      {11, 255, "two bits: a code, and prefix 0 runs over the end and is written"},
      {12, 0, "no bits: the code would be zeros"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto packed = Stream(2, c.width, {2 + 509, 2 + 256}).Bytes();
    auto result = DecodeGuarded(packed, 65024, 4096);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.output, std::vector<uint8_t>(c.written, ' '));
  }
}

TEST(Method11Decode, TruncatedDataEndsWithAPrefixOfTheFullOutput) {
  const auto packed = SmallTree()
                          .Code(kA)
                          .Code(kB)
                          .Code(kMatch10)
                          .Code("0100")
                          .Code(kB)
                          .Code(kMatch3)
                          .Code("000")
                          .Value(0, 1)
                          .Code(kEnd)
                          .Bytes();
  const std::string full = Text(Decode(packed));
  ASSERT_EQ(full, "ab" + std::string("ababababab") + "b" + "bbb");
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> truncated(packed.begin(), packed.begin() + cut);
    auto result = DecodeGuarded(truncated, 1, 300);
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(full.compare(0, result.output.size(), Text(result)), 0) << Text(result);
  }
}

// What a call leaves for the next one: where it goes on, the bits it holds, the output count and the
// window, and a pending match length.
std::vector<uint8_t> CarriedState(const Method11State& state) {
  std::vector<uint8_t> carried;
  for (unsigned back = kM11WindowSize; back != 0; --back) {
    carried.push_back(*Method11MatchSource(state.history, state.history + state.historyShift,
                                             state.history + state.historyEnd, back));
  }
  const uint16_t fields[] = {state.resumeState, state.bitBuffer, state.bitsHeld, state.outputCount,
                             state.matchLength};
  const size_t kept = state.resumeState >= kM11MatchRoom && state.resumeState <= kM11ExtraBits ? 5 : 4;
  for (size_t i = 0; i < kept; ++i) {
    carried.push_back(static_cast<uint8_t>(fields[i]));
    carried.push_back(static_cast<uint8_t>(fields[i] >> 8));
  }
  return carried;
}

// Where the room is large, a call decodes most codes word-wide; in small rooms more of them are read
// bit by bit, near each room's end. The same stretch of output taken in small rooms must consume the
// same bytes and leave the same state as one large call.
TEST(Method11Decode, LargeRoomsConsumeAsSmallRoomsDo) {
  std::mt19937 random(5);
  std::vector<uint8_t> data;
  static const char* const kWords[] = {"sliding ", "window ", "of ", "code ", "tree ", "\r\n"};
  while (data.size() < 60000) {
    if (random() % 8 == 0) {
      for (int i = 0; i < 40; ++i) data.push_back(static_cast<uint8_t>(random()));
    } else {
      const std::string word = kWords[random() % std::size(kWords)];
      data.insert(data.end(), word.begin(), word.end());
    }
  }
  const std::vector<uint8_t> packed = Method11Encoder().Encode(data);
  auto decode = [&](WorkArea& area, size_t from, uint8_t* out, uint16_t room, uint16_t& taken) {
    taken = static_cast<uint16_t>(std::min<size_t>(packed.size() - from, 65024));
    const uint8_t result = Method11Decode(packed.data() + from, &taken, out, &room, area.bytes,
                                          from + taken == packed.size());
    return std::pair{result, room};
  };

  auto area = DirtyWorkArea();
  Method11Init(area->bytes);
  std::vector<uint8_t> out(4096), small(4096);
  size_t taken = 0;
  for (uint8_t result = kCallAgain; result != kMemberComplete;) {
    SCOPED_TRACE(testing::Message() << "input at " << taken);
    const auto before = std::make_unique<WorkArea>(*area);
    const uint16_t room = SmallestRooms(*area, random, 4096);
    uint16_t consumed;
    const auto [largeResult, written] = decode(*area, taken, out.data(), room, consumed);
    result = largeResult;

    // Rooms just as large as the output still due, and one byte more where the large call stopped
    // short of its room (for a match that did not fit, or at the end): the small calls stop where
    // it stopped.
    const size_t over = room > written ? 1 : 0;
    size_t smallTaken = 0;
    size_t smallWritten = 0;
    uint8_t smallResult = kCallAgain;
    do {
      uint16_t step;
      const auto smallRoom = static_cast<uint16_t>(std::min<size_t>(263, written - smallWritten + over));
      const auto [stepResult, stepWritten] =
          decode(*before, taken + smallTaken, small.data() + smallWritten, smallRoom, step);
      smallResult = stepResult;
      smallTaken += step;
      smallWritten += stepWritten;
    } while (smallResult != kMemberComplete && smallWritten < written);
    ASSERT_EQ(smallResult, result);
    ASSERT_EQ(smallTaken, consumed);
    ASSERT_EQ(smallWritten, written);
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + written, small.begin()));
    if (result != kMemberComplete) {
      ASSERT_EQ(CarriedState(StateOf(*before)), CarriedState(StateOf(*area)));
    }
    taken += consumed;
  }
}

}  // namespace
}  // namespace sfx
