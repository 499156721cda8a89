#include "pack/pack_member.h"

#include "pack/archive_crc.h"
#include "pack/pack_error.h"

namespace sfx {

namespace {

constexpr size_t kSampleSlices = 8;
constexpr size_t kSliceSize = size_t{16} << 10;
// Below this the whole contents pack about as fast as the samples would.
constexpr size_t kSampledFrom = size_t{256} << 10;
constexpr uint8_t kRecycledDictionaryMethod = 10;
constexpr uint8_t kWindowMethod = 11;

// How much larger than the smallest a sample may pack and its method still be tried. A dictionary
// (and the run coding) gains more from long contents than the window does, and the recycled
// dictionary of method 10 more than the LZW dictionaries, which fill up: a dictionary that packs
// the samples 15% larger than the window can still win in full, while the window does not win once
// a dictionary packs the samples smaller, nor LZW once method 10 does. The smallest level looks
// wider.
size_t MarginPercent(uint8_t method, uint8_t sampleWinner, int level) {
  size_t margin = 5;
  const bool dictionaryWon = sampleWinner == 8 || sampleWinner == 9 || sampleWinner == kRecycledDictionaryMethod;
  if (method == kWindowMethod) {
    margin = dictionaryWon ? 0 : 3;
  } else if (sampleWinner == kWindowMethod) {
    margin = 15;
  } else if (sampleWinner == kRecycledDictionaryMethod && (method == 8 || method == 9)) {
    margin = 0;
  }
  return level >= kSmallestLevel ? 2 * margin + 1 : margin;
}

}  // namespace

void CheckContentsSize(std::span<const uint8_t> contents) {
  if (contents.size() > kMaxExpandedSize) {
    throw PackError("larger than " + std::to_string(kMaxExpandedSize) +
                    " bytes, the most a member can hold");
  }
}

ArchiveMember MakeMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, uint8_t method,
                         std::vector<uint8_t> packed) {
  if (packed.size() > kMaxPackedSize) throw PackError("packed data too large for a member");
  ArchiveMember member;
  member.header.method = method;
  member.header.name = dosName;
  member.header.packedSize = static_cast<uint32_t>(packed.size());
  member.header.date = stamp.date;
  member.header.time = stamp.time;
  member.header.crc = ArchiveCrc(contents);
  member.header.expandedSize = static_cast<uint32_t>(contents.size());
  member.packed = std::move(packed);
  return member;
}

ArchiveMember PackMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, const Encoder& encoder) {
  CheckContentsSize(contents);
  return MakeMember(dosName, stamp, contents, encoder.Method(), encoder.Encode(contents));
}

std::vector<const Encoder*> LikelyWinners(std::span<const uint8_t> contents,
                                          std::span<const Encoder* const> encoders, int level) {
  std::vector<const Encoder*> kept(encoders.begin(), encoders.end());
  if (contents.size() < kSampledFrom || encoders.size() < 2) return kept;
  // The slices are packed as one piece: each encoder then sets up its tables once.
  std::vector<uint8_t> sample;
  sample.reserve(kSampleSlices * kSliceSize);
  for (size_t slice = 0; slice < kSampleSlices; ++slice) {
    const auto start = contents.begin() + static_cast<ptrdiff_t>(slice * (contents.size() - kSliceSize) / (kSampleSlices - 1));
    sample.insert(sample.end(), start, start + kSliceSize);
  }
  std::vector<size_t> sampleSizes;
  for (const Encoder* encoder : encoders) sampleSizes.push_back(encoder->Encode(sample).size());
  size_t winner = SIZE_MAX;
  for (size_t i = 0; i < encoders.size(); ++i) {
    if (encoders[i]->Method() != 2 && (winner == SIZE_MAX || sampleSizes[i] < sampleSizes[winner])) {
      winner = i;
    }
  }
  if (winner == SIZE_MAX) return kept;
  kept.clear();
  for (size_t i = 0; i < encoders.size(); ++i) {
    const uint8_t method = encoders[i]->Method();
    if (method == 2 || i == winner ||
        sampleSizes[i] * 100 <= sampleSizes[winner] * (100 + MarginPercent(method, encoders[winner]->Method(), level))) {
      kept.push_back(encoders[i]);
    }
  }
  return kept;
}

ArchiveMember PackMemberSmallest(const std::string& dosName, DosDateTime stamp,
                                 std::span<const uint8_t> contents,
                                 std::span<const Encoder* const> encoders,
                                 const ProgressReport& report) {
  CheckContentsSize(contents);
  if (encoders.empty()) throw PackError("no method to pack with");
  std::vector<uint8_t> smallest;
  size_t best = 0;
  for (size_t i = 0; i < encoders.size(); ++i) {
    ProgressReport share;
    if (report) {
      share = [&](size_t done) { report((i * contents.size() + done) / encoders.size()); };
    }
    std::vector<uint8_t> packed = encoders[i]->Encode(contents, share);
    if (i == 0 || packed.size() < smallest.size()) {
      smallest = std::move(packed);
      best = i;
    }
  }
  return MakeMember(dosName, stamp, contents, encoders[best]->Method(), std::move(smallest));
}

}  // namespace sfx
