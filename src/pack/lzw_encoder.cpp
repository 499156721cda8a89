#include "pack/lzw_encoder.h"

#include "pack/run_encoder.h"

namespace sfx {

namespace {

constexpr uint16_t kClearCode = 256;
constexpr int kFirstWidth = 9;
constexpr int kCodesPerGroup = 8;

// Once the dictionary is full, the ratio since the last clear is looked at every this many input
// bytes; when it has fallen since the last look, the dictionary no longer fits the data.
constexpr size_t kRatioCheckGap = 8192;

// Codes go out least significant bit first in groups of W bytes (W the width when the group
// starts), at most 8 codes a group. After a clear the decoder skips the rest of the group, so the
// writer pads it out; the last group is cut to the bytes its codes need.
class CodeGroupWriter {
 public:
  explicit CodeGroupWriter(std::vector<uint8_t>& packed) : packed_(packed) {}

  void Put(uint16_t code, int width) {
    if (groupEnded_ || codesInGroup_ == kCodesPerGroup || width != groupWidth_) StartGroup(width);
    size_t bit = static_cast<size_t>(codesInGroup_) * width;
    size_t end = groupStart_ + (bit + width + 7) / 8;
    if (packed_.size() < end) packed_.resize(end, 0);
    uint32_t shifted = static_cast<uint32_t>(code) << (bit % 8);
    for (size_t at = groupStart_ + bit / 8; shifted != 0; ++at, shifted >>= 8) {
      packed_[at] |= static_cast<uint8_t>(shifted);
    }
    ++codesInGroup_;
  }

  void EndGroup() { groupEnded_ = true; }

 private:
  void StartGroup(int width) {
    if (groupWidth_ != 0) packed_.resize(groupStart_ + groupWidth_, 0);
    groupStart_ = packed_.size();
    groupWidth_ = width;
    codesInGroup_ = 0;
    groupEnded_ = false;
  }

  std::vector<uint8_t>& packed_;
  size_t groupStart_ = 0;
  int groupWidth_ = 0;
  int codesInGroup_ = 0;
  bool groupEnded_ = false;
};

// String table: (code of a string, next byte) -> code of the longer string. Open addressing with a
// generation mark per slot, so that a clear costs nothing.
class StringTable {
 public:
  StringTable() : slots_(kSlots) {}

  int Find(uint16_t prefix, uint8_t byte) const {
    uint32_t key = Key(prefix, byte);
    for (uint32_t at = Hash(key);; at = (at + 1) & (kSlots - 1)) {
      const Slot& slot = slots_[at];
      if (slot.generation != generation_) return -1;
      if (slot.key == key) return slot.code;
    }
  }

  void Add(uint16_t prefix, uint8_t byte, uint16_t code) {
    uint32_t key = Key(prefix, byte);
    uint32_t at = Hash(key);
    while (slots_[at].generation == generation_) at = (at + 1) & (kSlots - 1);
    slots_[at] = {key, code, generation_};
  }

  void Clear() { ++generation_; }

 private:
  // Twice the 8192 codes keeps the probes short.
  static constexpr uint32_t kSlots = 16384;
  struct Slot {
    uint32_t key = 0;
    uint16_t code = 0;
    uint32_t generation = 0;
  };
  static uint32_t Key(uint16_t prefix, uint8_t byte) {
    return static_cast<uint32_t>(prefix) << 8 | byte;
  }
  static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 18; }

  std::vector<Slot> slots_;
  uint32_t generation_ = 1;
};

}  // namespace

std::vector<uint8_t> LzwEncode(std::span<const uint8_t> data, uint8_t maxBits) {
  std::vector<uint8_t> packed;
  if (data.empty()) return packed;
  // Room the codes may not need costs no memory until it is written; growing would copy.
  packed.reserve(data.size() + data.size() / 8 + 16);
  CodeGroupWriter writer(packed);
  StringTable table;

  // The decoder's counters, followed code by code: it makes an entry for every code but the clear
  // code while nextFree is below codeLimit, and widens the codes once nextFree passes maxCode.
  const uint32_t codeLimit = 1u << maxBits;
  int width = kFirstWidth;
  uint32_t maxCode = (1u << kFirstWidth) - 1;
  uint32_t nextFree = kClearCode;

  auto putCode = [&](uint16_t code) {
    writer.Put(code, width);
    if (nextFree < codeLimit) {
      ++nextFree;
      if (nextFree > maxCode) {
        ++width;
        maxCode = width == maxBits ? codeLimit : (1u << width) - 1;
      }
    }
  };

  size_t inSinceClear = 0;
  size_t packedAtClear = 0;
  size_t nextCheck = 0;
  uint64_t bestIn = 0;
  uint64_t bestOut = 1;
  auto fullDictionaryStoppedPaying = [&] {
    if (inSinceClear < nextCheck) return false;
    nextCheck = inSinceClear + kRatioCheckGap;
    uint64_t out = packed.size() - packedAtClear + 1;
    // in / out against the best in / out seen since the clear.
    if (static_cast<uint64_t>(inSinceClear) * bestOut >= bestIn * out) {
      bestIn = inSinceClear;
      bestOut = out;
      return false;
    }
    return true;
  };

  uint16_t prefix = data[0];
  inSinceClear = 1;
  for (size_t i = 1; i < data.size(); ++i) {
    uint8_t byte = data[i];
    int longer = table.Find(prefix, byte);
    ++inSinceClear;
    if (longer >= 0) {
      prefix = static_cast<uint16_t>(longer);
      continue;
    }
    putCode(prefix);
    // The decoder defines this entry when it reads the next code, which starts with byte.
    if (nextFree < codeLimit) {
      table.Add(prefix, byte, static_cast<uint16_t>(nextFree));
    } else if (codeLimit > kClearCode && fullDictionaryStoppedPaying()) {
      writer.Put(kClearCode, width);
      writer.EndGroup();
      table.Clear();
      width = kFirstWidth;
      maxCode = (1u << kFirstWidth) - 1;
      nextFree = kClearCode;
      inSinceClear = 1;
      packedAtClear = packed.size();
      nextCheck = 0;
      bestIn = 0;
      bestOut = 1;
    }
    prefix = byte;
  }
  putCode(prefix);
  return packed;
}

LzwEncoder::LzwEncoder(uint8_t method, uint8_t maxBits)
    : method_(method), maxBits_(method == 8 ? maxBits : 13) {}

std::vector<uint8_t> LzwEncoder::Encode(std::span<const uint8_t> data,
                                        const ProgressReport& report) const {
  std::vector<uint8_t> packed;
  if (method_ != 8) {
    packed = LzwEncode(data, maxBits_);
  } else {
    packed.push_back(maxBits_);
    std::vector<uint8_t> codes = LzwEncode(RunEncode(data), maxBits_);
    packed.insert(packed.end(), codes.begin(), codes.end());
  }
  if (report) report(data.size());
  return packed;
}

}  // namespace sfx
