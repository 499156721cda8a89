// Decoder speed of methods 8 and 9 in the block loop, and what the encoder makes of text and of a
// program file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "decoders/lzw_decoder.h"
#include "decoders/method_table.h"
#include "pack/lzw_encoder.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

struct alignas(16) WorkArea {
  uint8_t bytes[kWorkAreaSize];
};

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The licence texts of the system, or made-up text where there are none.
const Bytes& TextSample() {
  static const Bytes text = [] {
    Bytes bytes;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/usr/share/common-licenses", error)) {
      if (!entry.is_regular_file()) continue;
      Bytes file = ReadFile(entry.path());
      bytes.insert(bytes.end(), file.begin(), file.end());
    }
    std::mt19937 random(1);
    const char* words[] = {"the ", "member ", "archive ", "packed ", "code ", "group\r\n", "of "};
    while (bytes.size() < 300000) {
      for (const char* c = words[random() % 7]; *c; ++c) bytes.push_back(static_cast<uint8_t>(*c));
    }
    return bytes;
  }();
  return text;
}

const Bytes& BinarySample() {
  static const Bytes binary = [] {
    Bytes bytes = ReadFile("/usr/bin/ls");
    return bytes.empty() ? ReadFile("/proc/self/exe") : bytes;
  }();
  return binary;
}

// Runs of one byte, of lengths from 1 to 300: strings that each add one byte to the one before.
const Bytes& RunsSample() {
  static const Bytes runs = [] {
    std::mt19937 random(2);
    Bytes bytes;
    while (bytes.size() < 300000) bytes.insert(bytes.end(), random() % 300 + 1, random() % 4 + 'a');
    return bytes;
  }();
  return runs;
}

const Bytes& Sample(int which) {
  return which == 0 ? TextSample() : which == 1 ? BinarySample() : RunsSample();
}

const char* SampleName(int64_t which) {
  return which == 0 ? "text" : which == 1 ? "binary" : "runs";
}

// Decodes as the expansion loop does: the packed data in one chunk, at most 4096 bytes of room.
void DecodeMember(const Bytes& codes, uint16_t maxBits, bool runStage, WorkArea& work,
                  uint8_t* room) {
  LzwInit(&work, maxBits, runStage ? 1 : 0);
  const uint8_t* input = codes.data();
  size_t left = codes.size();
  for (;;) {
    uint16_t inCount = static_cast<uint16_t>(left < 65024 ? left : 65024);
    uint16_t outCount = 4096;
    uint16_t last = left <= 65024 ? 1 : 0;
    uint8_t done = LzwDecode(input, &inCount, room, &outCount, &work, last);
    benchmark::DoNotOptimize(room[0]);
    if (done) return;
    input += inCount;
    left -= inCount;
  }
}

void BM_LzwDecode(benchmark::State& state) {
  const uint8_t method = static_cast<uint8_t>(state.range(0));
  const Bytes& plain = Sample(static_cast<int>(state.range(1)));
  const Bytes packed = LzwEncoder(method).Encode(plain);
  const Bytes codes(packed.begin() + (method == 8 ? 1 : 0), packed.end());
  auto work = std::make_unique<WorkArea>();
  std::vector<uint8_t> room(4096);
  for (auto _ : state) DecodeMember(codes, 13, method == 8, *work, room.data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.SetLabel(SampleName(state.range(1)));
}
BENCHMARK(BM_LzwDecode)->ArgNames({"method", "sample"})->ArgsProduct({{8, 9}, {0, 1, 2}});

// packed/plain, in percent, as a counter.
void BM_LzwEncode(benchmark::State& state) {
  const uint8_t method = static_cast<uint8_t>(state.range(0));
  const uint8_t maxBits = static_cast<uint8_t>(state.range(1));
  const Bytes& plain = Sample(static_cast<int>(state.range(2)));
  size_t packedSize = 0;
  for (auto _ : state) {
    Bytes packed = LzwEncoder(method, maxBits).Encode(plain);
    packedSize = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * plain.size()));
  state.counters["packed%"] =
      100.0 * static_cast<double>(packedSize) / static_cast<double>(plain.size());
  state.SetLabel(SampleName(state.range(2)));
}
BENCHMARK(BM_LzwEncode)
    ->ArgNames({"method", "bits", "sample"})
    ->ArgsProduct({{8}, {9, 11, 13}, {0, 1}})
    ->ArgsProduct({{9}, {13}, {0, 1}});

}  // namespace
}  // namespace sfx
