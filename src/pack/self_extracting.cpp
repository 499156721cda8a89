#include "pack/self_extracting.h"

#include <algorithm>
#include <optional>

#include "pack/little_endian.h"
#include "pack/member_header.h"
#include "pack/pack_error.h"
#include "pack/stub_image.h"

namespace sfx {

void CheckStub(std::span<const uint8_t> stub) {
  auto tag = FindStubFields(stub);
  if (!tag) throw PackError("not a stub: its fields tag is missing or occurs more than once");
  uint32_t stamped = ReadArchiveOffset(stub, *tag);
  if (stamped != 0 && stamped != stub.size()) {
    throw PackError("this stub already carries an archive at offset " + std::to_string(stamped));
  }
}

std::vector<uint8_t> MakeSelfExtracting(std::span<const uint8_t> stub, const std::string& selfName,
                                        std::span<const uint8_t> archive) {
  CheckStub(stub);
  if (stub.size() > UINT32_MAX) throw PackError("stub too large");
  std::vector<uint8_t> file(stub.begin(), stub.end());
  SetStubFields(file, *FindStubFields(stub), static_cast<uint32_t>(stub.size()), selfName);
  file.insert(file.end(), archive.begin(), archive.end());
  return file;
}

namespace {

constexpr size_t kDosHeaderSize = 28;
constexpr size_t kDosPageSize = 512;

// A member header the stub would accept, with its packed data inside the file.
bool MemberFitsAt(std::span<const uint8_t> file, size_t at) {
  if (file.size() - at < kMemberHeaderSize || file[at] != kHeaderMarker) return false;
  MemberFields header = DecodeMemberHeader(file.subspan(at).first<kMemberHeaderSize>());
  return IsAcceptedMember(header) && header.packedSize <= file.size() - at - kMemberHeaderSize;
}

bool ArchiveStartsAt(std::span<const uint8_t> file, size_t at) {
  bool endMarker = file.size() - at >= 2 && file[at] == kHeaderMarker && file[at + 1] == kEndMethod;
  return endMarker || MemberFitsAt(file, at);
}

// The end of the load image by the executable header's page count and the bytes used in its last
// page; nullopt when the file is no DOS executable or the image would end outside it.
std::optional<size_t> DosImageEnd(std::span<const uint8_t> file) {
  if (file.size() < kDosHeaderSize || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
  size_t lastPageBytes = GetU16(&file[2]) % kDosPageSize;
  size_t pages = GetU16(&file[4]);
  if (pages == 0) return std::nullopt;
  size_t end = pages * kDosPageSize - (lastPageBytes ? kDosPageSize - lastPageBytes : 0);
  if (end < kDosHeaderSize || end > file.size()) return std::nullopt;
  return end;
}

}  // namespace

LocatedArchive LocateArchive(std::span<const uint8_t> file) {
  if (!file.empty() && file[0] == kHeaderMarker) return {0, ArchiveKind::kPlain};
  // A member may hold a stub of its own, so only the first tag counts, and it must be the only one
  // in front of the archive it points to.
  auto first = std::search(file.begin(), file.end(), kStubFieldsTag.begin(), kStubFieldsTag.end());
  size_t tag = static_cast<size_t>(first - file.begin());
  if (first != file.end() && tag + kStubFieldsSize <= file.size()) {
    uint32_t offset = ReadArchiveOffset(file, tag);
    if (offset < tag + kStubFieldsSize || offset > file.size() ||
        FindStubFields(file.first(offset)) != tag) {
      throw DamageError("damaged self-extracting file: ArchiveOffset " + std::to_string(offset) +
                        " does not point behind the stub");
    }
    return {offset, ArchiveKind::kTagged};
  }
  if (auto imageEnd = DosImageEnd(file); imageEnd && ArchiveStartsAt(file, *imageEnd)) {
    return {*imageEnd, ArchiveKind::kDosExecutable};
  }
  for (size_t at = 0; at < file.size(); ++at) {
    if (MemberFitsAt(file, at)) return {at, ArchiveKind::kFoundByHeader};
  }
  throw PackError("neither an archive nor a self-extracting file");
}

}  // namespace sfx
