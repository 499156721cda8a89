// Turns one file's contents into an archive member: checksum, packed data and header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pack/archive.h"
#include "pack/dos_datetime.h"
#include "pack/encoder.h"

namespace sfx {

// Throws PackError when the contents are larger than a member can hold.
void CheckContentsSize(std::span<const uint8_t> contents);

// The member of contents packed by method. Throws PackError when the packed data is too large.
ArchiveMember MakeMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, uint8_t method,
                         std::vector<uint8_t> packed);

// Throws PackError when the contents are larger than a member can hold or pack too large.
ArchiveMember PackMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, const Encoder& encoder);

// The encoders worth running in full on contents. Large contents are sampled: each encoder packs
// slices spread over them, and the ones whose slices come out within a margin of the smallest are
// kept (a wider margin at the smallest level). The stored encoder is always kept, since it
// costs nothing; small contents keep every encoder. The order of encoders is kept.
std::vector<const Encoder*> LikelyWinners(std::span<const uint8_t> contents,
                                          std::span<const Encoder* const> encoders, int level);

// The contents packed by each encoder in turn, the smallest packing kept, the earlier one on a tie
// (so that listing the stored encoder first keeps a member stored when nothing is smaller). report is told the
// bytes done over all the encoders, as a share of the contents' size. Throws as PackMember does.
ArchiveMember PackMemberSmallest(const std::string& dosName, DosDateTime stamp,
                                 std::span<const uint8_t> contents,
                                 std::span<const Encoder* const> encoders,
                                 const ProgressReport& report = {});

}  // namespace sfx
