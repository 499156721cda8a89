#include "pack/method10_encoder.h"

#include <array>

#include "pack/run_encoder.h"

namespace sfx {

namespace {

constexpr uint16_t kEntryCount = 7935;
constexpr uint16_t kHistoryLength = 500;
constexpr int kSharedModeThreshold = 375;
constexpr uint8_t kAgeUsed = 4;
constexpr uint8_t kAgeNew = 2;
constexpr int16_t kEndCode = 0;

int16_t LiteralCode(uint8_t byte) { return static_cast<int16_t>(-byte - 1); }

struct Match {
  int16_t code;
  size_t length;
};

// An n-bit value goes out least significant bit first, bytes filled from bit 0 upward.
class BitWriter {
 public:
  // Room the codes may not need costs no memory until it is written; growing would copy.
  explicit BitWriter(size_t expected) { bytes_.reserve(expected); }

  void Put(uint32_t value, unsigned width) {
    pending_ |= value << pendingBits_;
    pendingBits_ += width;
    while (pendingBits_ >= 8) {
      bytes_.push_back(static_cast<uint8_t>(pending_));
      pending_ >>= 8;
      pendingBits_ -= 8;
    }
  }

  std::vector<uint8_t> Finish() {
    if (pendingBits_ > 0) bytes_.push_back(static_cast<uint8_t>(pending_));
    pending_ = 0;
    pendingBits_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pending_ = 0;
  unsigned pendingBits_ = 0;
};

// The decoder's dictionary state, changed by each code exactly as the decoder changes it, plus an index
// from (prefix code, suffix byte) to entry for matching. The index only holds links that agree with the
// prefix and suffix arrays, so a string found by walking it from a literal is the string the decoder
// builds by walking the prefixes back; entries cut off by recycling are simply not found.
class DictionaryModel {
 public:
  DictionaryModel() : children_(kCodeSpan * 256, 0) {}

  // The entry for the string of code followed by byte, or 0 when there is none.
  int16_t Child(int16_t code, uint8_t byte) const {
    return static_cast<int16_t>(children_[ChildIndex(code, byte)]);
  }

  // The longest string at pos that has a code, with the codes of all its prefixes when asked for.
  Match LongestMatch(std::span<const uint8_t> data, size_t pos, std::vector<int16_t>* prefixes) const {
    Match match{LiteralCode(data[pos]), 1};
    if (prefixes) prefixes->push_back(match.code);
    while (pos + match.length < data.size()) {
      int16_t longer = Child(match.code, data[pos + match.length]);
      if (longer == 0) break;
      match.code = longer;
      ++match.length;
      if (prefixes) prefixes->push_back(longer);
    }
    return match;
  }

  unsigned CodeBits(int16_t code) const {
    if (!flaggedMode_) return codeWidth_;
    return code < 0 ? 9 : 1 + codeWidth_;
  }

  void Write(BitWriter& writer, int16_t code) const {
    if (!flaggedMode_) {
      writer.Put(static_cast<uint32_t>(code + 256), codeWidth_);
    } else if (code < 0) {
      writer.Put(0, 1);
      writer.Put(static_cast<uint32_t>(-code - 1), 8);
    } else {
      writer.Put(1, 1);
      writer.Put(static_cast<uint32_t>(code), codeWidth_);
    }
  }

  // Takes in a code whose string starts with firstByte, as the decoder does once the string is out.
  void Apply(int16_t code, uint8_t firstByte) {
    for (int16_t link = code; link > 0; link = prefixCode_[link]) entryAge_[link] = kAgeUsed;
    if (prevCode_ != 0) {
      CountInHistory(code > 0);
      uint16_t entry;
      if (highestEntry_ == kEntryCount) {
        entry = RecycleSweep();
        uint32_t oldLink = ChildIndex(prefixCode_[entry], suffixByte_[entry]);
        if (children_[oldLink] == entry) children_[oldLink] = 0;
      } else {
        entry = ++highestEntry_;
        if (highestEntry_ >= widthLimit_) {
          ++codeWidth_;
          widthLimit_ = WidthLimit();
        }
      }
      prefixCode_[entry] = prevCode_;
      suffixByte_[entry] = firstByte;
      entryAge_[entry] = kAgeNew;
      // A second entry for a string already present is left out of the index: the first one keeps
      // the strings that grew from it.
      uint16_t& link = children_[ChildIndex(prevCode_, firstByte)];
      if (link == 0) link = entry;
    }
    prevCode_ = code;
  }

 private:
  static constexpr uint32_t kCodeSpan = kEntryCount + 1 + 256;  // literal codes -256..-1, entries

  static uint32_t ChildIndex(int16_t code, uint8_t byte) {
    return static_cast<uint32_t>(code + 256) * 256 + byte;
  }

  uint16_t WidthLimit() const {
    return static_cast<uint16_t>((1u << codeWidth_) - (flaggedMode_ ? 0u : 256u));
  }

  void CountInHistory(bool entryCode) {
    entryRefCount_ += (entryCode ? 1 : 0) - history_[historyPos_];
    history_[historyPos_] = entryCode ? 1 : 0;
    historyPos_ = historyPos_ + 1 == kHistoryLength ? 0 : historyPos_ + 1;
    bool wantFlagged = entryRefCount_ < kSharedModeThreshold;
    if (wantFlagged != flaggedMode_) {
      flaggedMode_ = wantFlagged;
      widthLimit_ = WidthLimit();
    }
  }

  uint16_t RecycleSweep() {
    unsigned lowestAge = 257;
    uint16_t victim = 0;
    uint16_t entry = sweepHand_;
    for (;;) {
      entry = entry == kEntryCount ? 1 : entry + 1;
      uint8_t age = entryAge_[entry];
      if (age < lowestAge) {
        lowestAge = age;
        victim = entry;
      }
      entryAge_[entry] = static_cast<uint8_t>(age - 1);
      if (age == 1 || entry == sweepHand_) break;
    }
    sweepHand_ = entry;
    return victim;
  }

  std::vector<uint16_t> children_;
  std::array<int16_t, kEntryCount + 1> prefixCode_{};
  std::array<uint8_t, kEntryCount + 1> suffixByte_{};
  std::array<uint8_t, kEntryCount + 1> entryAge_{};
  std::array<uint8_t, kHistoryLength> history_{};
  uint16_t highestEntry_ = 0;
  uint16_t sweepHand_ = 1;
  uint16_t historyPos_ = 0;
  int entryRefCount_ = 0;
  int16_t prevCode_ = 0;
  unsigned codeWidth_ = 1;
  uint16_t widthLimit_ = 2;
  bool flaggedMode_ = true;
};

}  // namespace

std::vector<uint8_t> Method10Encoder::Encode(std::span<const uint8_t> data,
                                             const ProgressReport& report) const {
  const std::vector<uint8_t> runs = RunEncode(data);
  auto model = std::make_unique<DictionaryModel>();
  BitWriter writer(runs.size() + runs.size() / 8 + 16);
  std::vector<int16_t> prefixes;
  size_t pos = 0;
  while (pos < runs.size()) {
    // prefixes[k - 1] is the code of the first k bytes; the longest match is the greedy choice.
    prefixes.clear();
    model->LongestMatch(runs, pos, &prefixes);
    // One code of lookahead: take the prefix that, together with the longest match behind it, costs
    // the fewest bits per byte. On text and machine code this packs tighter than the longest match.
    size_t take = prefixes.size();
    if (level_ >= kDefaultLevel && pos + take < runs.size()) {
      size_t bestBytes = 0;
      size_t bestBits = 1;
      for (size_t length = prefixes.size(); length >= 1; --length) {
        size_t bytes = length;
        size_t bits = model->CodeBits(prefixes[length - 1]);
        if (pos + length < runs.size()) {
          Match next = model->LongestMatch(runs, pos + length, nullptr);
          bytes += next.length;
          bits += model->CodeBits(next.code);
        }
        if (bytes * bestBits > bestBytes * bits) {
          bestBytes = bytes;
          bestBits = bits;
          take = length;
        }
      }
    }
    const int16_t code = prefixes[take - 1];
    model->Write(writer, code);
    model->Apply(code, runs[pos]);
    pos += take;
    if (report && (pos >> 20) != ((pos - take) >> 20)) report(pos * data.size() / runs.size());
  }
  model->Write(writer, kEndCode);
  if (report) report(data.size());
  return writer.Finish();
}

}  // namespace sfx
