// A file that holds an archive, as the commands that read one find it: opened through the
// library from the bytes the tool read, so that the tool's messages about the file stay its own.
// The library runs the self-extracting program's own walk over it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sfx.h"

namespace sfx {

struct ArchiveFile {
  std::string path;  // as given
  std::unique_ptr<sfx_archive, void (*)(sfx_archive*)> archive{nullptr, sfx_close};

  sfx_archive* handle() const { return archive.get(); }
};

// The members as the library lists them, in order.
std::vector<struct sfx_member_info> Members(const ArchiveFile& file);

// A comment as stored, which may hold any byte; nullopt for none.
std::optional<std::string> StoredComment(const char* text, size_t size);

// The damage the library's reading found, as the tool reports it.
std::vector<std::string> DamageReports(const ArchiveFile& file);

// Throws ToolError naming the file: status 1 for a self-extracting file whose ArchiveOffset points
// nowhere, 2 when it cannot be read or holds no archive.
ArchiveFile ReadArchiveFile(const std::string& path);
// The same for bytes already read from path.
ArchiveFile OpenArchiveFile(const std::string& path, std::span<const uint8_t> bytes);

// The tool's exit status for the status the stub's walk ended with: 0 and 1 stay, the rest (no
// memory, a read or write error) are failures to use a file.
int ToolStatusOfWalk(uint8_t walkStatus);

// For a walk that ended with status 2 or 7, tells on standard error why it stopped.
void ReportStoppedWalk(const std::string& path, uint8_t walkStatus);

}  // namespace sfx
