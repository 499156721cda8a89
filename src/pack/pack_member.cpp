#include "pack/pack_member.h"

#include "pack/archive_crc.h"
#include "pack/pack_error.h"

namespace sfx {

ArchiveMember PackMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, const Encoder& encoder) {
  if (contents.size() > kMaxExpandedSize) {
    throw PackError("larger than " + std::to_string(kMaxExpandedSize) +
                    " bytes, the most a member can hold");
  }
  ArchiveMember member;
  member.packed = encoder.Encode(contents);
  if (member.packed.size() > kMaxPackedSize) throw PackError("packed data too large for a member");
  member.header.method = encoder.Method();
  member.header.name = dosName;
  member.header.packedSize = static_cast<uint32_t>(member.packed.size());
  member.header.date = stamp.date;
  member.header.time = stamp.time;
  member.header.crc = ArchiveCrc(contents);
  member.header.expandedSize = static_cast<uint32_t>(contents.size());
  return member;
}

}  // namespace sfx
