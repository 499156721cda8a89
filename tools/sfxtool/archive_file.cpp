#include "archive_file.h"

#include <cstdio>
#include <functional>
#include <new>
#include <vector>

#include "file_io.h"
#include "open_archive.h"
#include "tool_error.h"

namespace sfx {

namespace {

// The handle made by OpenArchive's read, as the tool reports it.
ArchiveFile OpenArchiveFileBy(const std::string& path, const std::function<int(std::vector<uint8_t>&)>& read) {
  ArchiveFile file;
  file.path = path;
  sfx_archive* opened = nullptr;
  const int code = OpenArchive(&opened, read);
  file.archive.reset(opened);
  if (code == SFX_OK) return file;
  const std::string message = opened ? sfx_message(opened) : sfx_strerror(code);
  if (code == SFX_E_NO_MEMORY) throw std::bad_alloc();
  throw ToolError(path, message, code == SFX_E_BAD_OFFSET ? kExitDamaged : kExitUsage);
}

}  // namespace

ArchiveFile ReadArchiveFile(const std::string& path) {
  // The handle takes the bytes read as they are: a large file is held once, not twice.
  std::vector<uint8_t> read = ReadWholeFile(path);
  return OpenArchiveFileBy(path, [&](std::vector<uint8_t>& bytes) {
    if (read.size() > kLargestArchiveFile) return SFX_E_TOO_LARGE;
    bytes = std::move(read);
    return SFX_OK;
  });
}

ArchiveFile OpenArchiveFile(const std::string& path, std::span<const uint8_t> bytes) {
  return OpenArchiveFileBy(path, [&](std::vector<uint8_t>& into) {
    if (bytes.size() > kLargestArchiveFile) return SFX_E_TOO_LARGE;
    into.assign(bytes.begin(), bytes.end());
    return SFX_OK;
  });
}

std::vector<struct sfx_member_info> Members(const ArchiveFile& file) {
  std::vector<struct sfx_member_info> members(sfx_member_count(file.handle()));
  for (size_t i = 0; i < members.size(); ++i) sfx_member_info(file.handle(), i, &members[i]);
  return members;
}

std::optional<std::string> StoredComment(const char* text, size_t size) {
  if (text == nullptr) return std::nullopt;
  return std::string(text, size);
}

std::vector<std::string> DamageReports(const ArchiveFile& file) {
  std::vector<std::string> reports;
  for (size_t i = 0; i < sfx_damage_count(file.handle()); ++i) {
    sfx_damage damage;
    sfx_damage_get(file.handle(), i, &damage);
    reports.push_back(damage.text);
  }
  return reports;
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
