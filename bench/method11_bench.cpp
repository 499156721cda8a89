#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "decoders/method11_decoder.h"
#include "decoders/method_table.h"
#include "pack/method11_encoder.h"

namespace sfx {
namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Plain text: the licence texts the system carries, or made-up words where there are none.
const std::vector<uint8_t>& TextSample() {
  static const std::vector<uint8_t> sample = [] {
    std::vector<uint8_t> bytes;
    std::error_code error;
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/share/common-licenses", error)) {
      if (entry.is_regular_file()) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      const auto file = ReadFile(path);
      bytes.insert(bytes.end(), file.begin(), file.end());
    }
    if (bytes.empty()) {
      static const char* const kWords[] = {"the ", "archive ", "member ", "of ", "window ", "and ", "\r\n"};
      std::mt19937 random(1);
      while (bytes.size() < 300000) {
        const std::string word = kWords[random() % std::size(kWords)];
        bytes.insert(bytes.end(), word.begin(), word.end());
      }
    }
    return bytes;
  }();
  return sample;
}

// Machine code: a program of the system, or skewed random bytes where there is none.
const std::vector<uint8_t>& BinarySample() {
  static const std::vector<uint8_t> sample = [] {
    std::vector<uint8_t> bytes = ReadFile("/usr/bin/ls");
    if (bytes.empty()) {
      std::mt19937 random(2);
      std::geometric_distribution<int> skew(0.05);
      for (int i = 0; i < 150000; ++i) bytes.push_back(static_cast<uint8_t>(skew(random)));
    }
    return bytes;
  }();
  return sample;
}

const std::vector<uint8_t>& Sample(int which) { return which == 0 ? TextSample() : BinarySample(); }

struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

// The block loop as the expansion loop drives it: whole chunks of input, 4096 bytes of room a call.
void BM_Method11Decode(benchmark::State& state) {
  const auto& plain = Sample(static_cast<int>(state.range(0)));
  const auto packed = Method11Encoder().Encode(plain);
  auto area = std::make_unique<WorkArea>();
  std::vector<uint8_t> room(4096);
  size_t produced = 0;
  for (auto _ : state) {
    Method11Init(area->bytes);
    size_t taken = 0;
    uint8_t done = 0;
    while (done != 1) {
      uint16_t inCount = static_cast<uint16_t>(std::min<size_t>(packed.size() - taken, 65024));
      uint16_t outCount = static_cast<uint16_t>(room.size());
      done = Method11Decode(packed.data() + taken, &inCount, room.data(), &outCount, area->bytes,
                            taken + inCount == packed.size());
      taken += inCount;
      produced += outCount;
      benchmark::DoNotOptimize(room.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
  state.SetLabel(state.range(0) == 0 ? "text" : "binary");
}
BENCHMARK(BM_Method11Decode)->Arg(0)->Arg(1);

void BM_Method11Encode(benchmark::State& state) {
  const auto& plain = Sample(static_cast<int>(state.range(0)));
  size_t packedSize = 0;
  for (auto _ : state) {
    const auto packed = Method11Encoder().Encode(plain);
    packedSize = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.counters["input"] = static_cast<double>(plain.size());
  state.counters["packed"] = static_cast<double>(packedSize);
  state.counters["packed/input"] = static_cast<double>(packedSize) / static_cast<double>(plain.size());
  state.SetLabel(state.range(0) == 0 ? "text" : "binary");
}
BENCHMARK(BM_Method11Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sfx
