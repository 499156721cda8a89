// Reads an archive the way the stub walks it, so that a listing shows what an extraction would
// meet: a damaged member header is passed over up to the next header the stub would accept, and
// comment records are matched to members by their order. Whatever cannot be read is described in
// damage.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pack/archive.h"

namespace sfx {

// What a damage report is about, for a program that tells them apart without reading the text.
struct DamagePlace {
  enum Kind : uint8_t { kBadHeader, kNothingBehind, kNoEndMarker, kCutShort, kRecords } kind;
  uint64_t offset = 0;   // in the file: the damaged header or record, or the member cut short
  uint64_t skipped = 0;  // kBadHeader: the bytes passed over to the next header
};

struct ArchiveReadResult {
  Archive archive;  // a member cut short keeps its stored packed size and the bytes that are there
  std::vector<uint64_t> memberOffsets;  // in the file, of each member's header
  std::vector<std::string> damage;
  std::vector<DamagePlace> damagePlaces;  // one for each report in damage
};

// fileOffset is where the archive begins in its file; damage reports give offsets in the file.
ArchiveReadResult ReadArchive(std::span<const uint8_t> bytes, uint64_t fileOffset = 0);

}  // namespace sfx
