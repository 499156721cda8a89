// Method 3 decoder speed in the block loop, on inputs shaped like the benchmark's corpora: text with
// few runs, text with long runs, every byte repeated by its low six bits (runs.bin), and short
// stretches of text between runs of mixed lengths (spans.bin).
#include <benchmark/benchmark.h>

#include <random>

#include "decoders/run_decoder.h"
#include "pack/run_encoder.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

enum Shape { kFewRuns, kLongRuns, kRepeatedByLowBits, kSpans };
const char* const kShapeNames[] = {"few runs", "long runs", "repeated by low bits", "spans"};

uint8_t TextByte(std::mt19937& random) {
  static const char kText[] = "etaoin shrdlu cmfwyp vbgkqj xz ETAOIN.,\n";
  return static_cast<uint8_t>(kText[random() % (sizeof kText - 1)]);
}

Bytes Plain(Shape shape) {
  std::mt19937 random(5);
  Bytes bytes;
  while (bytes.size() < 1 << 20) {
    const uint8_t byte = shape == kFewRuns || shape == kLongRuns ? static_cast<uint8_t>(random() % 64 + 32)
                                                                  : TextByte(random);
    switch (shape) {
      case kFewRuns: bytes.insert(bytes.end(), random() % 16 == 0 ? 3 : 1, byte); break;
      case kLongRuns: bytes.insert(bytes.end(), random() % 400 + 1, byte); break;
      case kRepeatedByLowBits: bytes.insert(bytes.end(), (byte & 63) + 1, byte); break;
      case kSpans: {
        for (unsigned i = random() % 16; i > 0; --i) bytes.push_back(TextByte(random));
        const unsigned kind = random() % 10;
        const unsigned run = kind < 7 ? 2 + random() % 7 : kind < 9 ? 9 + random() % 56 : 65 + random() % 960;
        bytes.insert(bytes.end(), run, byte);
        break;
      }
    }
  }
  return bytes;
}

void BM_RunDecode(benchmark::State& state) {
  const auto shape = static_cast<Shape>(state.range(0));
  const Bytes plain = Plain(shape);
  const Bytes packed = RunEncode(plain);
  std::vector<uint8_t> room(4096);
  RunState run;
  for (auto _ : state) {
    RunReset(run);
    const uint8_t* input = packed.data();
    size_t left = packed.size();
    for (;;) {
      uint16_t inCount = static_cast<uint16_t>(left < 65024 ? left : 65024);
      uint16_t outCount = 4096;
      uint8_t done = RunDecode(run, input, &inCount, room.data(), &outCount, left <= 65024 ? 1 : 0);
      benchmark::DoNotOptimize(room[0]);
      if (done) break;
      input += inCount;
      left -= inCount;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(kShapeNames[shape]);
}
BENCHMARK(BM_RunDecode)->ArgName("shape")->DenseRange(kFewRuns, kSpans);

}  // namespace
}  // namespace sfx
