// Turns one file's contents into an archive member: checksum, packed data and header.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "pack/archive.h"
#include "pack/dos_datetime.h"
#include "pack/encoder.h"

namespace sfx {

// Throws PackError when the contents are larger than a member can hold or pack too large.
ArchiveMember PackMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, const Encoder& encoder);

// The contents packed by each encoder in turn, the smallest packed form kept; on a tie the earlier
// encoder wins, so listing the stored encoder first keeps a member stored when nothing is smaller.
// onEncoder, when given, is told each encoder before it runs. Throws as PackMember does.
ArchiveMember PackMemberSmallest(const std::string& dosName, DosDateTime stamp,
                                 std::span<const uint8_t> contents,
                                 std::span<const Encoder* const> encoders,
                                 const std::function<void(const Encoder&)>& onEncoder = {});

}  // namespace sfx
