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

// A copy of the stub with its fields set: ArchiveOffset becomes the stub's size, so the stub finds
// the archive written right behind it.
std::vector<uint8_t> StampedStub(std::span<const uint8_t> stub, const std::string& selfName);

// ArchiveOffset becomes the stub's size, so the stub finds the archive right behind itself.
std::vector<uint8_t> MakeSelfExtracting(std::span<const uint8_t> stub, const std::string& selfName,
                                        std::span<const uint8_t> archive);

enum class ArchiveKind {
  kPlain,           // the file begins with the archive
  kTagged,          // a stub of ours: the fields tag gives ArchiveOffset
  kDosExecutable,   // a DOS program: the archive begins where its header says the image ends
  kFoundByHeader,   // anything else: the first member header that fits the file and is followed
                    // by another, the end marker or the end of the file
};

struct LocatedArchive {
  size_t offset = 0;  // where the archive begins in the file
  ArchiveKind kind = ArchiveKind::kPlain;
};

// Where the archive in a file begins, tried in this order: at 0 when the file begins with a member
// header of method 1 to 11 with a name of 1 to 12 printable bytes and a NUL, followed by another
// valid header, the end marker or the end of the file (or cut short by the end of the file), or
// with the end marker and nothing or cleanly read records behind it; at ArchiveOffset when the
// fields tag is there; at the end of a DOS executable's image when a member header or the end
// marker is there; else at the first member header of method 2, 3 or 8 to 11 that passes the test
// at 0 and whose packed data fits in the file. Throws DamageError when a stub's ArchiveOffset
// points nowhere, and PackError when no archive is found.
LocatedArchive LocateArchive(std::span<const uint8_t> file);

}  // namespace sfx
