// A file that holds an archive, as the commands that read one find it: the bytes, where the archive
// begins, and the stub's fields for running the stub's own walk over it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pack/self_extracting.h"
#include "startup/stub_main.h"

namespace sfx {

struct ArchiveFile {
  std::string path;  // as given
  std::vector<uint8_t> bytes;
  LocatedArchive located;

  std::span<const uint8_t> Archive() const { return std::span(bytes).subspan(located.offset); }
  // ArchiveOffset as found, and the SelfName of a file of ours (else the 8.3 form of the file's
  // name, when it has one): what the stub would read from its own image.
  StubFields Fields() const;
};

// Throws ToolError naming the file: status 1 for a self-extracting file whose ArchiveOffset points
// nowhere, 2 when it cannot be read or holds no archive.
ArchiveFile ReadArchiveFile(const std::string& path);

// The tool's exit status for the status the stub's walk ended with: 0 and 1 stay, the rest (no
// memory, a read or write error) are failures to use a file.
int ToolStatusOfWalk(uint8_t walkStatus);

// For a walk that ended with status 2 or 7, tells on standard error why it stopped.
void ReportStoppedWalk(const std::string& path, uint8_t walkStatus);

}  // namespace sfx
