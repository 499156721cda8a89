#include "pack/self_extracting.h"

#include <algorithm>
#include <optional>

#include "pack/archive_reader.h"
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
constexpr const char* kNeither = "neither an archive nor a self-extracting file";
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

enum class Candidate { kMember, kCutShort, kNone };

// Any file can hold a 1Ah byte followed by bytes that pass the header test, so a header counts only
// with more evidence: a method the caller allows, a plain name, and behind its packed data another
// header the stub accepts, the end marker or the end of the file. A header with a plain name whose
// member runs past the end of the file is told apart, as what is left of an archive.
Candidate CandidateAt(std::span<const uint8_t> file, size_t at, bool (*allowsMethod)(uint8_t)) {
  if (file.size() - at < 2 || file[at] != kHeaderMarker || !allowsMethod(file[at + 1])) {
    return Candidate::kNone;
  }
  constexpr size_t kNameEnd = 2 + kStoredNameSize;
  if (file.size() - at < kNameEnd) return Candidate::kNone;
  const uint8_t* nameField = &file[at + 2];
  const uint8_t* nameEnd = std::find(nameField, nameField + kStoredNameSize, 0);
  if (!IsPlainName(std::string(nameField, nameEnd))) return Candidate::kNone;
  auto header = HeaderAt(file, at);
  if (!header) return Candidate::kCutShort;
  if (!IsAcceptedMember(*header)) return Candidate::kNone;
  if (header->packedSize > file.size() - at - kMemberHeaderSize) return Candidate::kCutShort;
  size_t next = at + kMemberHeaderSize + header->packedSize;
  if (next == file.size() || EndMarkerAt(file, next)) return Candidate::kMember;
  auto following = HeaderAt(file, next);
  return following && IsAcceptedMember(*following) ? Candidate::kMember : Candidate::kNone;
}

// The methods this system packs with: the evidence a header met by scanning must show.
bool IsPackedMethod(uint8_t method) { return method == 2 || method == 3 || (method >= 8 && method <= 11); }

// Every method the header test passes: an archive may begin with a member the stub refuses.
bool IsMemberMethod(uint8_t method) { return method >= 1 && method <= 11; }

// A file that begins with 1Ah holds an archive only on the evidence a scanned header needs, or when
// it is an empty archive: the end marker with nothing or records that read cleanly behind it.
Candidate PlainArchiveStart(std::span<const uint8_t> file) {
  if (EndMarkerAt(file, 0)) {
    return ReadArchive(file).damage.empty() ? Candidate::kMember : Candidate::kNone;
  }
  return CandidateAt(file, 0, IsMemberMethod);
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
  // A plain archive cut short is still taken as one, so that the commands report what is left of
  // it. A file that begins with 1Ah and fails is not searched further: a plain archive damaged
  // behind its first member must not pass for the stretch that a search would find in it.
  if (!file.empty() && file[0] == kHeaderMarker) {
    if (PlainArchiveStart(file) == Candidate::kNone) throw PackError(kNeither);
    return {0, ArchiveKind::kPlain};
  }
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
    if (CandidateAt(file, at, IsPackedMethod) == Candidate::kMember) return {at, ArchiveKind::kFoundByHeader};
  }
  throw PackError(kNeither);
}

}  // namespace sfx
