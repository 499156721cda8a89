#include "scan_probe.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "file_io.h"
#include "pack/pack_error.h"
#include "pack/self_extracting.h"
#include "pack/stub_image.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr uint8_t kTagMask = 0x5A;
volatile uint8_t gTagMask = kTagMask;

constexpr std::array<uint8_t, kStubFieldsTag.size()> MaskedTag() {
  std::array<uint8_t, kStubFieldsTag.size()> masked{};
  for (size_t i = 0; i < masked.size(); ++i) masked[i] = kStubFieldsTag[i] ^ kTagMask;
  return masked;
}
constexpr std::array<uint8_t, kStubFieldsTag.size()> kMaskedTag = MaskedTag();

// A byte that a stamped SelfName may hold: what DOS allows in a name, in code page 437.
bool IsSelfNameByte(uint8_t byte) {
  constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]|";
  return byte > 0x20 && byte != 0x7F && kForbidden.find(static_cast<char>(byte)) == std::string_view::npos;
}

// The tag where no stub's fields are: never stamped (ArchiveOffset 0, as in the stub's own object
// files and the libraries built from them), or followed by bytes that no SelfName holds, as where a
// program keeps the tag to search for it. Only a file whose fields read as a stub's, a SelfName of
// at most 12 bytes padded with NULs, is a damaged self-extracting file.
bool HoldsTagWithoutFields(std::span<const uint8_t> bytes) {
  // The first tag, the one the archive is located by. The tag is put together here at run time from
  // a masked copy, so that this program's own bytes hold no tag for a scan to meet.
  std::array<uint8_t, kStubFieldsTag.size()> pattern = kMaskedTag;
  for (uint8_t& byte : pattern) byte ^= gTagMask;
  auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  size_t tag = static_cast<size_t>(found - bytes.begin());
  if (found == bytes.end() || tag + kStubFieldsSize > bytes.size()) return false;
  if (ReadArchiveOffset(bytes, tag) == 0) return true;
  std::span<const uint8_t> selfName = bytes.subspan(tag + kStubFieldsTag.size() + 4, kSelfNameSize);
  size_t length = 0;
  while (length < selfName.size() && selfName[length] != 0) {
    if (!IsSelfNameByte(selfName[length++])) return true;
  }
  if (length == selfName.size()) return true;
  for (size_t i = length; i < selfName.size(); ++i) {
    if (selfName[i] != 0) return true;
  }
  return false;
}

}  // namespace

std::optional<ProbedArchive> ProbeFile(const std::string& path, bool test) {
  FileView view(path);
  std::span<const uint8_t> bytes = view.Bytes();
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  // The decision reads only what it needs of the mapped file; the library then reads the archive.
  LocatedArchive located;
  try {
    located = LocateArchive(bytes);
  } catch (const DamageError& error) {
    if (HoldsTagWithoutFields(bytes)) return std::nullopt;
    throw ToolError(path, error.what(), kExitDamaged);
  } catch (const PackError&) {
    return std::nullopt;
  }
  // A stub as installed: the program half alone, with nothing behind it.
  if (located.kind == ArchiveKind::kTagged && located.offset == bytes.size()) return std::nullopt;
  ProbedArchive probed{OpenArchiveFile(path, bytes), std::nullopt};
  if (test) probed.check = CheckArchive(probed.file, nullptr);
  return probed;
}

}  // namespace sfx
