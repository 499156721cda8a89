// CRC-16 speed over the piece sizes the expansion loop hands it: a decoder's output call (up to
// 4096 bytes), a stored member's read (65024 bytes), and short pieces where setup costs show.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "extract/crc16.h"

namespace sfx {
namespace {

void BM_UpdateCrc(benchmark::State& state) {
  const auto size = static_cast<uint16_t>(state.range(0));
  std::vector<uint8_t> data(size);
  std::mt19937 random(3);
  for (auto& b : data) b = static_cast<uint8_t>(random());
  uint16_t crc = 0;
  for (auto _ : state) {
    crc = UpdateCrc(crc, size, data.data());
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * int64_t{size});
}
BENCHMARK(BM_UpdateCrc)->Arg(15)->Arg(64)->Arg(500)->Arg(4096)->Arg(65024);

}  // namespace
}  // namespace sfx
