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

struct ArchiveReadResult {
  Archive archive;  // a member cut short keeps its stored packed size and the bytes that are there
  std::vector<std::string> damage;
};

// fileOffset is where the archive begins in its file; damage reports give offsets in the file.
ArchiveReadResult ReadArchive(std::span<const uint8_t> bytes, uint64_t fileOffset = 0);

}  // namespace sfx
