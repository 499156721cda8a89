#include "pack/self_extracting.h"

#include <algorithm>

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

LocatedArchive LocateArchive(std::span<const uint8_t> file) {
  if (!file.empty() && file[0] == kMemberMarker) return {0, false};
  // A member may hold a stub of its own, so only the first tag counts, and it must be the only one
  // in front of the archive it points to.
  auto first = std::search(file.begin(), file.end(), kStubFieldsTag.begin(), kStubFieldsTag.end());
  size_t tag = static_cast<size_t>(first - file.begin());
  if (first == file.end() || tag + kStubFieldsSize > file.size()) {
    throw PackError("neither an archive nor a self-extracting file");
  }
  uint32_t offset = ReadArchiveOffset(file, tag);
  if (offset < tag + kStubFieldsSize || offset > file.size() ||
      FindStubFields(file.first(offset)) != tag) {
    throw DamageError("damaged self-extracting file: ArchiveOffset " + std::to_string(offset) +
                      " does not point behind the stub");
  }
  return {offset, true};
}

}  // namespace sfx
