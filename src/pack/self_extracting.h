// A self-extracting file: a copy of the stub with its fields filled in, the archive right behind
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sfx {

// Throws PackError when the stub's fields tag is missing or not unique, or when the stub already
// carries an archive (its stamped ArchiveOffset is neither 0 nor its own size).
void CheckStub(std::span<const uint8_t> stub);

// ArchiveOffset becomes the stub's size, so the stub finds the archive right behind itself.
std::vector<uint8_t> MakeSelfExtracting(std::span<const uint8_t> stub, const std::string& selfName,
                                        std::span<const uint8_t> archive);

struct LocatedArchive {
  size_t offset = 0;  // where the archive begins in the file
  bool selfExtracting = false;
};

// Where the archive in a file begins: at 0 for a plain archive (first byte 1Ah), at ArchiveOffset
// for a self-extracting file. Throws DamageError when a stub's ArchiveOffset points nowhere, and
// PackError when the file is neither.
LocatedArchive LocateArchive(std::span<const uint8_t> file);

}  // namespace sfx
