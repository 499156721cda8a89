#include "decoders/run_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pack/run_encoder.h"
#include "support/block_harness.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

test::HarnessResult DecodeMember(RunState& state, const Bytes& packed, size_t chunk,
                                 uint16_t room) {
  RunReset(state);
  auto call = [&state](const uint8_t* in, uint16_t* inCount, uint8_t* out, uint16_t* outCount,
                       uint16_t last) {
    return RunDecode(state, in, inCount, out, outCount, last);
  };
  return test::RunBlockDecoder(call, packed, chunk, room);
}

struct RunCase {
  const char* what;
  Bytes packed;
  Bytes plain;
};

TEST(RunDecode, DecodesTheRunCodingUnderEverySplit) {
  const RunCase cases[] = {
      {"run of five", {0x41, 0x90, 0x05}, Bytes(5, 0x41)},
      {"run repeats the plain byte, not the escaped marker",
       {0x41, 0x90, 0x00, 0x90, 0x03},
       {0x41, 0x90, 0x41, 0x41}},
      {"count 1 writes nothing more", {0x41, 0x90, 0x01}, {0x41}},
      {"count 2", {0x41, 0x90, 0x02}, {0x41, 0x41}},
      {"escaped markers", {0x90, 0x00, 0x90, 0x00}, {0x90, 0x90}},
      {"longest run", {0x41, 0x90, 0xFF}, Bytes(255, 0x41)},
      {"plain stretch: the run repeats its last byte",
       {0x41, 0x42, 0x43, 0x44, 0x90, 0x03, 0x45},
       {0x41, 0x42, 0x43, 0x44, 0x44, 0x44, 0x45}},
      {"runs either side of 64 bytes",
       {0x41, 0x90, 0x41, 0x42, 0x90, 0x42},
       [] {
         Bytes plain(131, 0x42);
         std::fill_n(plain.begin(), 65, 0x41);
         return plain;
       }()},
      {"marker as the last packed byte is dropped", {0x41, 0x90}, {0x41}},
      {"empty member", {}, {}},
  };
  // Rooms either side of 64 bytes: short runs are written as whole words where the room holds them.
  const std::pair<size_t, uint16_t> splits[] = {{4096, 4096}, {1, 1}, {2, 3}, {1, 100}, {4096, 63},
                                                {4096, 64}, {3, 65}};
  for (const auto& c : cases) {
    for (auto [chunk, room] : splits) {
      RunState state;
      auto result = DecodeMember(state, c.packed, chunk, room);
      EXPECT_TRUE(result.completed) << c.what << " chunk " << chunk << " room " << room;
      EXPECT_EQ(result.output, c.plain) << c.what << " chunk " << chunk << " room " << room;
    }
  }
}

TEST(RunDecode, RunLongerThanTheRoomIsFinishedBeforeTheMemberCompletes) {
  RunState state;
  RunReset(state);
  const uint8_t packed[] = {0x41, 0x90, 0xFF};
  uint8_t out[100];

  uint16_t in = 3, room = 100;
  EXPECT_EQ(RunDecode(state, packed, &in, out, &room, 1), 0);
  EXPECT_EQ(in, 3);
  EXPECT_EQ(room, 100);
  EXPECT_EQ(state.runLeft, 155);

  in = 0, room = 100;
  EXPECT_EQ(RunDecode(state, packed + 3, &in, out, &room, 1), 0);
  EXPECT_EQ(room, 100);

  in = 0, room = 100;
  EXPECT_EQ(RunDecode(state, packed + 3, &in, out, &room, 1), 1);
  EXPECT_EQ(room, 55);
  EXPECT_EQ(out[54], 0x41);
}

TEST(RunDecode, LastByteCarriesToTheNextMemberButPendingStateDoesNot) {
  RunState state;
  // Before any plain byte of the run, a run repeats 00h.
  EXPECT_EQ(DecodeMember(state, {0x90, 0x04}, 4096, 4096).output, Bytes(3, 0x00));

  EXPECT_EQ(DecodeMember(state, {0x42, 0x90}, 4096, 4096).output, Bytes{0x42});
  // The dangling marker of the last member is forgotten; its plain byte is not.
  EXPECT_EQ(DecodeMember(state, {0x05, 0x90, 0x03}, 4096, 4096).output, (Bytes{0x05, 0x05, 0x05}));
  EXPECT_EQ(DecodeMember(state, {0x90, 0x03}, 4096, 4096).output, (Bytes{0x05, 0x05}));
}

// The room may end where the output buffer ends: wide stores must stay inside it whatever the room,
// the plain stretches and the runs.
TEST(RunDecode, NeverWritesPastTheRoom) {
  constexpr uint8_t kGuard = 0xEE;  // never among the decoded bytes below
  std::mt19937 random(7);
  Bytes plain;
  while (plain.size() < 20000) {
    // Runs back to back a third of the time.
    for (int i = random() % 3 == 0 ? 0 : random() % 40; i > 0; --i) {
      plain.push_back(static_cast<uint8_t>(random() % 0x60 + 0x20));
    }
    plain.insert(plain.end(), random() % 300 + 1, static_cast<uint8_t>(random() % 0x60 + 0x20));
    if (random() % 4 == 0) plain.push_back(0x90);
  }
  const Bytes packed = RunEncode(plain);
  for (uint16_t room = 1; room <= 300; ++room) {
    RunState state;
    RunReset(state);
    Bytes output;
    Bytes buffer(room + 128u);
    const uint8_t* input = packed.data();
    auto left = static_cast<uint16_t>(packed.size());
    for (uint8_t done = 0; !done;) {
      std::fill(buffer.begin(), buffer.end(), kGuard);
      uint16_t inCount = left;
      uint16_t outCount = room;
      done = RunDecode(state, input, &inCount, buffer.data(), &outCount, 1);
      ASSERT_LE(outCount, room);
      ASSERT_TRUE(std::all_of(buffer.begin() + room, buffer.end(), [](uint8_t b) { return b == kGuard; }))
          << "room " << room << " after " << output.size() << " bytes";
      output.insert(output.end(), buffer.begin(), buffer.begin() + outCount);
      input += inCount;
      left = static_cast<uint16_t>(left - inCount);
    }
    ASSERT_EQ(output, plain) << "room " << room;
  }
}

}  // namespace
}  // namespace sfx
