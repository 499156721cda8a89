// Method 3 decoder speed in the block loop, on text and on long runs.
#include <benchmark/benchmark.h>

#include <random>

#include "decoders/run_decoder.h"
#include "pack/run_encoder.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Plain(bool runs) {
  std::mt19937 random(5);
  Bytes bytes;
  while (bytes.size() < 1 << 20) {
    size_t length = runs ? random() % 400 + 1 : (random() % 16 == 0 ? 3 : 1);
    bytes.insert(bytes.end(), length, static_cast<uint8_t>(random() % 64 + 32));
  }
  return bytes;
}

void BM_RunDecode(benchmark::State& state) {
  const Bytes plain = Plain(state.range(0) != 0);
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
  state.SetLabel(state.range(0) ? "long runs" : "few runs");
}
BENCHMARK(BM_RunDecode)->ArgName("runs")->Arg(0)->Arg(1);

}  // namespace
}  // namespace sfx
