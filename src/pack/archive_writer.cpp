#include "pack/archive_writer.h"

#include <string>

#include "pack/little_endian.h"
#include "pack/pack_error.h"

namespace sfx {
namespace {

void CheckMember(const ArchiveMember& member) {
  const MemberFields& header = member.header;
  if (header.packedSize != member.packed.size()) {
    throw PackError(header.name + ": the header's packed size does not match its data");
  }
  if (header.name.empty() || header.name.size() >= kStoredNameSize) {
    throw PackError("member name '" + header.name + "' must have 1 to 12 characters");
  }
  if (!IsAcceptedMember(header)) {
    throw PackError(header.name + ": method, packed size or expanded size out of range");
  }
}

void AppendComment(std::vector<uint8_t>& out, size_t memberIndex, const std::string& text) {
  if (memberIndex > kMaxCommentedMember) {
    throw PackError("a comment can be given to the first 65535 members only");
  }
  uint8_t header[kExtRecordHeaderSize];
  header[0] = kRecordMarker;
  header[1] = kRecordTypeComment;
  PutU16(&header[2], static_cast<uint16_t>(memberIndex));
  PutU32(&header[4], static_cast<uint32_t>(text.size()));
  out.insert(out.end(), header, header + kExtRecordHeaderSize);
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::array<uint8_t, kMemberHeaderSize> CheckedMemberHeader(const ArchiveMember& member) {
  CheckMember(member);
  return EncodeMemberHeader(member.header);
}

std::vector<uint8_t> ArchiveEndBytes(const std::optional<std::string>& comment,
                                     std::span<const std::optional<std::string>> memberComments) {
  std::vector<uint8_t> out;
  out.push_back(kHeaderMarker);
  out.push_back(kEndMethod);
  if (comment) AppendComment(out, 0, *comment);
  for (size_t i = 0; i < memberComments.size(); ++i) {
    if (memberComments[i]) AppendComment(out, i + 1, *memberComments[i]);
  }
  out.push_back(kRecordMarker);
  out.push_back(kRecordTypeEnd);
  return out;
}

std::vector<uint8_t> WriteArchive(const Archive& archive) {
  std::vector<uint8_t> out;
  std::vector<std::optional<std::string>> memberComments;
  for (const ArchiveMember& member : archive.members) {
    auto header = CheckedMemberHeader(member);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), member.packed.begin(), member.packed.end());
    memberComments.push_back(member.comment);
  }
  std::vector<uint8_t> end = ArchiveEndBytes(archive.comment, memberComments);
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

}  // namespace sfx
