#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "decoders/method10_decoder.h"
#include "decoders/method_table.h"
#include "pack/method10_encoder.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The licence texts stand for text; ls for machine code. A made-up sample stands in where they are
// missing, so the figures are there on any machine.
Bytes TextSample() {
  Bytes text;
  std::error_code error;
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/common-licenses", error))
    if (entry.is_regular_file()) names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    Bytes file = ReadFile(name);
    text.insert(text.end(), file.begin(), file.end());
  }
  if (text.empty()) {
    std::mt19937 random(1);
    const std::string words[] = {"the ", "member ", "archive ", "of ", "packed ", "code\n", "a "};
    while (text.size() < 200000) {
      const std::string& word = words[random() % std::size(words)];
      text.insert(text.end(), word.begin(), word.end());
    }
  }
  return text;
}

Bytes BinarySample() {
  Bytes binary = ReadFile("/usr/bin/ls");
  if (binary.empty()) {
    std::mt19937 random(2);
    binary.resize(150000);
    for (uint8_t& byte : binary) byte = static_cast<uint8_t>(random() % 16 == 0 ? random() : 0);
  }
  return binary;
}

const Bytes& Sample(int which) {
  static const Bytes text = TextSample();
  static const Bytes binary = BinarySample();
  return which == 0 ? text : binary;
}

// The expansion loop's pattern: 65024-byte chunks, 4096 bytes of room per call.
void BM_Method10Decode(benchmark::State& state) {
  const Bytes& plain = Sample(static_cast<int>(state.range(0)));
  const Bytes packed = Method10Encoder().Encode(plain);
  struct alignas(16) Area {
    std::array<uint8_t, kWorkAreaSize> bytes;
  };
  auto work = std::make_unique<Area>();
  std::vector<uint8_t> out(4096);
  size_t produced = 0;
  for (auto _ : state) {
    Method10Init(work->bytes.data());
    size_t offset = 0;
    produced = 0;
    for (;;) {
      size_t chunkEnd = std::min(packed.size(), offset - offset % 65024 + 65024);
      uint16_t inCount = static_cast<uint16_t>(chunkEnd - offset);
      uint16_t outCount = 4096;
      uint8_t done = Method10Decode(packed.data() + offset, &inCount, out.data(), &outCount,
                                    work->bytes.data(), chunkEnd == packed.size());
      offset += inCount;
      produced += outCount;
      benchmark::DoNotOptimize(out.data());
      if (done == 1) break;
    }
  }
  if (produced != plain.size()) state.SkipWithError("decoded size differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_Method10Decode)->ArgName("binary")->Arg(0)->Arg(1);

void BM_Method10Encode(benchmark::State& state) {
  const Bytes& plain = Sample(static_cast<int>(state.range(0)));
  size_t packedSize = 0;
  for (auto _ : state) {
    Bytes packed = Method10Encoder().Encode(plain);
    packedSize = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.counters["plain"] = static_cast<double>(plain.size());
  state.counters["packed"] = static_cast<double>(packedSize);
  state.counters["ratio"] = static_cast<double>(packedSize) / static_cast<double>(plain.size());
}
BENCHMARK(BM_Method10Encode)->ArgName("binary")->Arg(0)->Arg(1);

}  // namespace
}  // namespace sfx
