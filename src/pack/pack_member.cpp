#include "pack/pack_member.h"

#include "pack/archive_crc.h"
#include "pack/pack_error.h"

namespace sfx {

namespace {

void CheckContentsSize(std::span<const uint8_t> contents) {
  if (contents.size() > kMaxExpandedSize) {
    throw PackError("larger than " + std::to_string(kMaxExpandedSize) +
                    " bytes, the most a member can hold");
  }
}

ArchiveMember MakeMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, uint8_t method,
                         std::vector<uint8_t> packed) {
  if (packed.size() > kMaxPackedSize) throw PackError("packed data too large for a member");
  ArchiveMember member;
  member.header.method = method;
  member.header.name = dosName;
  member.header.packedSize = static_cast<uint32_t>(packed.size());
  member.header.date = stamp.date;
  member.header.time = stamp.time;
  member.header.crc = ArchiveCrc(contents);
  member.header.expandedSize = static_cast<uint32_t>(contents.size());
  member.packed = std::move(packed);
  return member;
}

}  // namespace

ArchiveMember PackMember(const std::string& dosName, DosDateTime stamp,
                         std::span<const uint8_t> contents, const Encoder& encoder) {
  CheckContentsSize(contents);
  return MakeMember(dosName, stamp, contents, encoder.Method(), encoder.Encode(contents));
}

ArchiveMember PackMemberSmallest(const std::string& dosName, DosDateTime stamp,
                                 std::span<const uint8_t> contents,
                                 std::span<const Encoder* const> encoders,
                                 const std::function<void(const Encoder&)>& onEncoder) {
  CheckContentsSize(contents);
  const Encoder* best = nullptr;
  std::vector<uint8_t> smallest;
  for (const Encoder* encoder : encoders) {
    if (onEncoder) onEncoder(*encoder);
    std::vector<uint8_t> packed = encoder->Encode(contents);
    if (!best || packed.size() < smallest.size()) {
      best = encoder;
      smallest = std::move(packed);
    }
  }
  if (!best) throw PackError("no method to pack with");
  return MakeMember(dosName, stamp, contents, best->Method(), std::move(smallest));
}

}  // namespace sfx
