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

std::vector<uint8_t> StampedStub(std::span<const uint8_t> stub, const std::string& selfName) {
  CheckStub(stub);
  if (stub.size() > UINT32_MAX) throw PackError("stub too large");
  std::vector<uint8_t> file(stub.begin(), stub.end());
  SetStubFields(file, *FindStubFields(stub), static_cast<uint32_t>(stub.size()), selfName);
  return file;
}

std::vector<uint8_t> MakeSelfExtracting(std::span<const uint8_t> stub, const std::string& selfName,
                                        std::span<const uint8_t> archive) {
  std::vector<uint8_t> file = StampedStub(stub, selfName);
  file.insert(file.end(), archive.begin(), archive.end());
  return file;
}

namespace {

constexpr size_t kDosHeaderSize = 28;
constexpr size_t kDosPageSize = 512;

std::optional<MemberFields> HeaderAt(std::span<const uint8_t> file, size_t at) {
  if (file.size() - at < kMemberHeaderSize || file[at] != kHeaderMarker) return std::nullopt;
  return DecodeMemberHeader(file.subspan(at).first<kMemberHeaderSize>());
}

// A member header the stub would accept, with its packed data inside the file.
bool MemberFitsAt(std::span<const uint8_t> file, size_t at) {
  auto header = HeaderAt(file, at);
  return header && IsAcceptedMember(*header) &&
         header->packedSize <= file.size() - at - kMemberHeaderSize;
}

bool EndMarkerAt(std::span<const uint8_t> file, size_t at) {
  return file.size() - at >= 2 && file[at] == kHeaderMarker && file[at + 1] == kEndMethod;
}

bool ArchiveStartsAt(std::span<const uint8_t> file, size_t at) {
  return EndMarkerAt(file, at) || MemberFitsAt(file, at);
}

// A stored name as this system writes one: 1 to 12 bytes before a NUL, none of them a control byte
// or 7Fh (code page 437 shows every other byte as a character).
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.size() < kStoredNameSize &&
         std::none_of(name.begin(), name.end(), [](char c) {
           auto byte = static_cast<uint8_t>(c);
           return byte < 0x20 || byte == 0x7F;
         });
}

// Any file can hold a 1Ah byte followed by bytes that pass the header test, so a header found by
// scanning counts only with more evidence: a method this system packs with, a plain name, and
// behind its packed data another header the stub accepts, the end marker or the end of the file.
bool ScannedMemberAt(std::span<const uint8_t> file, size_t at) {
  if (!MemberFitsAt(file, at)) return false;
  MemberFields header = *HeaderAt(file, at);
  uint8_t method = header.method;
  if (method != 2 && method != 3 && (method < 8 || method > 11)) return false;
  if (!IsPlainName(header.name)) return false;
  size_t next = at + kMemberHeaderSize + header.packedSize;
  if (next == file.size() || EndMarkerAt(file, next)) return true;
  auto following = HeaderAt(file, next);
  return following && IsAcceptedMember(*following);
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
    if (ScannedMemberAt(file, at)) return {at, ArchiveKind::kFoundByHeader};
  }
  throw PackError("neither an archive nor a self-extracting file");
}

}  // namespace sfx
