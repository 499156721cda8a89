// An archive in memory: its members in order, each with its packed data, and the comments. Comment
// texts are code page 437 bytes with CR LF line ends, as the stub shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/member_header.h"
#include "run/ext_record_header.h"

namespace sfx {

inline constexpr size_t kMaxCommentedMember = 0xFFFF;  // the record's member index is 16-bit

struct ArchiveMember {
  MemberFields header;  // header.packedSize is packed.size()
  std::vector<uint8_t> packed;
  std::optional<std::string> comment;

  bool operator==(const ArchiveMember&) const = default;
};

struct Archive {
  std::optional<std::string> comment;
  std::vector<ArchiveMember> members;

  bool operator==(const Archive&) const = default;
};

}  // namespace sfx
