// Turns one file's contents into an archive member: checksum, packed data and header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pack/archive.h"
#include "pack/dos_datetime.h"
#include "pack/encoder.h"

namespace sfx {

// Throws PackError when the contents are larger than a member can hold or pack too large.
ArchiveMember PackMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, const Encoder& encoder);

}  // namespace sfx
