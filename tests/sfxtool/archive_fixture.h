// Archives made in the test itself, so that a test of reading them does not rest on create.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pack/archive_writer.h"
#include "pack/encoder.h"
#include "pack/pack_member.h"
#include "sfxtool/tool_runner.h"

namespace sfx::tool_test {

// 2021-03-04 05:06:06 UTC.
inline constexpr DosDateTime kMemberStamp = {0x5264, 0x28C3};
inline constexpr std::time_t kMemberStampSeconds = 1614834366;

using NamedContents = std::vector<std::pair<std::string, std::string>>;

inline Bytes PlainArchive(const NamedContents& members, uint8_t method = 2) {
  auto encoder = MakeEncoder(method);
  Archive archive;
  for (const auto& [name, contents] : members) {
    archive.members.push_back(
        PackMember(name, kMemberStamp, Bytes(contents.begin(), contents.end()), *encoder));
  }
  return WriteArchive(archive);
}

// The offset of the first packed byte of the member at index.
inline size_t PackedDataOffset(const Bytes& archive, size_t index) {
  size_t at = 0;
  for (size_t i = 0;; ++i) {
    size_t packed = archive[at + 15] | archive[at + 16] << 8 | archive[at + 17] << 16 |
                    static_cast<size_t>(archive[at + 18]) << 24;
    if (i == index) return at + 29;
    at += 29 + packed;
  }
}

}  // namespace sfx::tool_test
