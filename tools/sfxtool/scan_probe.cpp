#include "scan_probe.h"

#include "file_io.h"
#include "pack/pack_error.h"
#include "pack/stub_image.h"
#include "progress_line.h"
#include "tool_error.h"

namespace sfx {
namespace {

// The stub's fields never stamped: the stub's own object files and the libraries built from them
// carry the tag with ArchiveOffset 0, which no self-extracting file has.
bool HoldsUnstampedFields(std::span<const uint8_t> bytes) {
  auto tag = FindStubFields(bytes);
  return tag && *tag + kStubFieldsSize <= bytes.size() && ReadArchiveOffset(bytes, *tag) == 0;
}

}  // namespace

std::optional<ProbedArchive> ProbeFile(const std::string& path, bool test) {
  FileView view(path);
  std::span<const uint8_t> bytes = view.Bytes();
  if (bytes.size() > UINT32_MAX) return std::nullopt;
  ProbedArchive probed;
  try {
    probed.file.located = LocateArchive(bytes);
  } catch (const DamageError& error) {
    if (HoldsUnstampedFields(bytes)) return std::nullopt;
    throw ToolError(path, error.what(), kExitDamaged);
  } catch (const PackError&) {
    return std::nullopt;
  }
  // A stub as installed: the program half alone, with nothing behind it.
  if (probed.file.located.kind == ArchiveKind::kTagged && probed.file.located.offset == bytes.size()) {
    return std::nullopt;
  }
  probed.file.path = path;
  probed.file.bytes.assign(bytes.begin(), bytes.end());
  probed.read = ReadArchive(probed.file.Archive(), probed.file.located.offset);
  if (test) {
    ProgressLine none(false);
    probed.check = CheckArchive(probed.file, probed.read.archive, none);
  }
  return probed;
}

}  // namespace sfx
