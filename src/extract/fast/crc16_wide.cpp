#include "extract/crc16.h"

#include "extract/crc16_table.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace sfx {

namespace {

constexpr int kSlices = 8;

// kSliceTables[k][b] is the CRC of byte b followed by k zero bytes: eight bytes can then be taken
// in one step, each through its own table, instead of one after another through the first.
struct SliceTables {
  uint16_t table[kSlices][256];
};

constexpr SliceTables MakeSliceTables() {
  SliceTables slices{};
  for (int b = 0; b < 256; ++b) slices.table[0][b] = kCrcTable[b];
  for (int k = 1; k < kSlices; ++k) {
    for (int b = 0; b < 256; ++b) {
      uint16_t previous = slices.table[k - 1][b];
      slices.table[k][b] = static_cast<uint16_t>((previous >> 8) ^ kCrcTable[previous & 0xFF]);
    }
  }
  return slices;
}

constexpr SliceTables kSliceTables = MakeSliceTables();

uint16_t UpdateCrcBySlices(uint16_t crc, uint16_t count, const uint8_t* buffer) {
  const auto& t = kSliceTables.table;
  uint16_t i = 0;
  for (; count - i >= kSlices; i = static_cast<uint16_t>(i + kSlices)) {
    const uint8_t* b = buffer + i;
    const uint8_t low = static_cast<uint8_t>(crc ^ b[0]);
    const uint8_t high = static_cast<uint8_t>((crc >> 8) ^ b[1]);
    crc = static_cast<uint16_t>(t[7][low] ^ t[6][high] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^
                                t[1][b[6]] ^ t[0][b[7]]);
  }
  return UpdateCrcByTable(crc, static_cast<uint16_t>(count - i), buffer + i);
}

#if defined(__x86_64__)

// Carry-less multiplication (PCLMULQDQ) folds 64 bytes a step in four independent registers. In the
// reflected order bit 0 of a register is the highest power of x. Folding a 128-bit block forward
// by n bits multiplies its two 64-bit halves by x^(n+64) and x^n modulo the polynomial; because a
// carry-less product of two reflected values comes out one bit short, each constant is taken one
// power lower.
constexpr uint64_t FoldConstant(int power) {
  uint32_t remainder = 1;  // x^0, in the usual order, modulo x^16 + x^15 + x^2 + 1
  for (int i = 0; i < power - 1; ++i) {
    remainder <<= 1;
    if (remainder & 0x10000) remainder ^= 0x18005;
  }
  uint64_t reflected = 0;
  for (int degree = 0; degree < 16; ++degree) {
    if (remainder >> degree & 1) reflected |= uint64_t{1} << (63 - degree);
  }
  return reflected;
}

struct FoldPair {
  uint64_t low;   // for the half holding the higher powers: x^(n+64)
  uint64_t high;  // for the other half: x^n
};

constexpr FoldPair Fold(int bits) { return {FoldConstant(bits + 64), FoldConstant(bits)}; }

constexpr FoldPair kFold512 = Fold(512);
constexpr FoldPair kFold384 = Fold(384);
constexpr FoldPair kFold256 = Fold(256);
constexpr FoldPair kFold128 = Fold(128);

constexpr uint16_t kFoldMinimum = 128;  // below this the setup costs more than the folding saves

__attribute__((target("pclmul,sse2"))) inline __m128i FoldForward(__m128i block, FoldPair fold) {
  const __m128i constants = _mm_set_epi64x(static_cast<long long>(fold.high), static_cast<long long>(fold.low));
  return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

// Folds the whole blocks after the first done bytes into folded, then gives the CRC of it all.
__attribute__((target("pclmul,sse2"))) uint16_t FinishFolding(__m128i folded, uint16_t count, uint16_t done,
                                                                 const uint8_t* buffer) {
  for (; count - done >= 16; done = static_cast<uint16_t>(done + 16)) {
    folded = _mm_xor_si128(FoldForward(folded, kFold128), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + done)));
  }
  // The folded block has the same remainder as everything before it; the tables finish it.
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), folded);
  const uint16_t crc = UpdateCrcBySlices(0, 16, last);
  return UpdateCrcBySlices(crc, static_cast<uint16_t>(count - done), buffer + done);
}

__attribute__((target("pclmul,sse2"))) uint16_t UpdateCrcByFolding(uint16_t crc, uint16_t count,
                                                                      const uint8_t* buffer) {
  auto load = [&](int block) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer) + block); };
  // The running CRC enters as the message's first two bytes would.
  __m128i lanes[4] = {_mm_xor_si128(load(0), _mm_cvtsi32_si128(crc)), load(1), load(2), load(3)};
  const uint16_t wholeSteps = count / 64;
  for (uint16_t step = 1; step < wholeSteps; ++step) {
    for (int lane = 0; lane < 4; ++lane) {
      lanes[lane] = _mm_xor_si128(FoldForward(lanes[lane], kFold512), load(step * 4 + lane));
    }
  }
  __m128i folded = _mm_xor_si128(_mm_xor_si128(FoldForward(lanes[0], kFold384), FoldForward(lanes[1], kFold256)),
                                 _mm_xor_si128(FoldForward(lanes[2], kFold128), lanes[3]));
  return FinishFolding(folded, count, static_cast<uint16_t>(wholeSteps * 64), buffer);
}

// With 256-bit carry-less multiplication (VPCLMULQDQ) each instruction folds two blocks: 128 bytes a
// step in four registers, each register two blocks one after the other.
constexpr FoldPair kFold1024 = Fold(1024);
constexpr int kWideBlocks = 8;
constexpr uint16_t kWideMinimum = 256;  // two steps, as for the narrow folding

struct BlockFolds {
  FoldPair toEnd[kWideBlocks];  // block i of a step brought past the kWideBlocks - 1 - i after it
};

constexpr BlockFolds MakeBlockFolds() {
  BlockFolds folds{};
  for (int block = 0; block < kWideBlocks; ++block) folds.toEnd[block] = Fold(128 * (kWideBlocks - 1 - block));
  return folds;
}

constexpr BlockFolds kBlockFolds = MakeBlockFolds();

__attribute__((target("vpclmulqdq,avx2,pclmul"))) uint16_t UpdateCrcByWideFolding(uint16_t crc, uint16_t count,
                                                                                  const uint8_t* buffer) {
  const auto* pairs = reinterpret_cast<const __m256i*>(buffer);
  const __m256i step = _mm256_set_epi64x(static_cast<long long>(kFold1024.high), static_cast<long long>(kFold1024.low),
                                         static_cast<long long>(kFold1024.high), static_cast<long long>(kFold1024.low));
  __m256i lanes[4] = {_mm256_xor_si256(_mm256_loadu_si256(pairs), _mm256_set_epi64x(0, 0, 0, crc)),
                      _mm256_loadu_si256(pairs + 1), _mm256_loadu_si256(pairs + 2), _mm256_loadu_si256(pairs + 3)};
  const uint16_t wholeSteps = count / 128;
  for (uint16_t next = 1; next < wholeSteps; ++next) {
    for (int lane = 0; lane < 4; ++lane) {
      const __m256i folded = _mm256_xor_si256(_mm256_clmulepi64_epi128(lanes[lane], step, 0x00),
                                              _mm256_clmulepi64_epi128(lanes[lane], step, 0x11));
      lanes[lane] = _mm256_xor_si256(folded, _mm256_loadu_si256(pairs + next * 4 + lane));
    }
  }
  __m128i folded = _mm256_extracti128_si256(lanes[3], 1);
  for (int block = 0; block < kWideBlocks - 1; ++block) {
    const __m256i pair = lanes[block / 2];
    const __m128i half = block % 2 == 0 ? _mm256_castsi256_si128(pair) : _mm256_extracti128_si256(pair, 1);
    folded = _mm_xor_si128(folded, FoldForward(half, kBlockFolds.toEnd[block]));
  }
  return FinishFolding(folded, count, static_cast<uint16_t>(wholeSteps * 128), buffer);
}

enum class Folding { kNone, kNarrow, kWide };

Folding AvailableFolding() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_PCLMUL) == 0) return Folding::kNone;
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return Folding::kNarrow;
  unsigned savedLow, savedHigh;
  __asm__("xgetbv" : "=a"(savedLow), "=d"(savedHigh) : "c"(0));
  if ((savedLow & 6) != 6) return Folding::kNarrow;  // the system does not keep the 256-bit registers
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return Folding::kNarrow;
  return (ebx & bit_AVX2) != 0 && (ecx & bit_VPCLMULQDQ) != 0 ? Folding::kWide : Folding::kNarrow;
}

// Asked once at start-up: the instruction that asks traps to the hypervisor on a virtual machine.
const Folding kFolding = AvailableFolding();

#endif

}  // namespace

uint16_t UpdateCrc(uint16_t crc, uint16_t count, const uint8_t* buffer) {
#if defined(__x86_64__)
  if (count >= kWideMinimum && kFolding == Folding::kWide) return UpdateCrcByWideFolding(crc, count, buffer);
  if (count >= kFoldMinimum && kFolding != Folding::kNone) return UpdateCrcByFolding(crc, count, buffer);
#endif
  return UpdateCrcBySlices(crc, count, buffer);
}

}  // namespace sfx
