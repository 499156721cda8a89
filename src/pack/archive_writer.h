// Lays an archive out as bytes: each member's header and packed data, the end marker 1Ah 00h, one
// comment record per comment in ascending member index, and the closing FEh 00h. The closing bytes
// are written even when there are no comments, so that every archive ends the same way and a copy
// cut short behind its end marker can be told from a whole one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack/archive.h"

namespace sfx {

// Throws PackError when a member breaks a limit of the format.
std::vector<uint8_t> WriteArchive(const Archive& archive);

// The same archive in pieces, for writing it out as its members are packed: each member's header,
// followed by its packed data (its comment is left to the end), then the end. Both throw as
// WriteArchive does.
std::array<uint8_t, kMemberHeaderSize> CheckedMemberHeader(const ArchiveMember& member);
// memberComments[i] is the comment of the i-th member, if any.
std::vector<uint8_t> ArchiveEndBytes(const std::optional<std::string>& comment,
                                     std::span<const std::optional<std::string>> memberComments);

}  // namespace sfx
