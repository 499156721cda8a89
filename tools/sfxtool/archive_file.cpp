#include "archive_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "file_io.h"
#include "pack/dos_name.h"
#include "pack/pack_error.h"
#include "pack/stub_image.h"
#include "tool_error.h"

namespace sfx {

StubFields ArchiveFile::Fields() const {
  StubFields fields;
  fields.archiveOffset = static_cast<uint32_t>(located.offset);
  std::string selfName;
  if (located.kind == ArchiveKind::kTagged) {
    selfName = ReadSelfName(bytes, *FindStubFields(std::span(bytes).first(located.offset)));
  } else {
    try {
      selfName = ToDosName(BaseName(path));
    } catch (const PackError&) {
      // Without a SelfName the walk can only find its file under DOS 3 and later, as the host is.
    }
  }
  std::memcpy(fields.selfName, selfName.data(), std::min(selfName.size(), sizeof fields.selfName - 1));
  return fields;
}

ArchiveFile ReadArchiveFile(const std::string& path) {
  ArchiveFile file;
  file.path = path;
  file.bytes = ReadWholeFile(path);
  if (file.bytes.size() > UINT32_MAX) throw ToolError(path, "larger than 4 GiB, beyond DOS files");
  try {
    file.located = LocateArchive(file.bytes);
  } catch (const DamageError& error) {
    throw ToolError(path, error.what(), kExitDamaged);
  } catch (const PackError& error) {
    throw ToolError(path, error.what());
  }
  return file;
}

int ToolStatusOfWalk(uint8_t walkStatus) {
  if (walkStatus == 0) return kExitSuccess;
  return walkStatus == 1 ? kExitDamaged : kExitUsage;
}

void ReportStoppedWalk(const std::string& path, uint8_t walkStatus) {
  if (walkStatus < 2) return;
  std::fprintf(stderr, "sfxtool: %s: %s\n", path.c_str(),
               walkStatus == 2 ? "stopped: not enough memory for the buffers"
                               : "stopped by a read or write error");
}

}  // namespace sfx
