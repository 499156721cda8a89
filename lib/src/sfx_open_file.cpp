// The interface's calls that take a path or a descriptor of the system's.
#include "open_archive.h"
#include "platform/linux/whole_file.h"

namespace {

int CodeOf(sfx::WholeFileResult result) {
  switch (result) {
    case sfx::WholeFileResult::kRead:
      return SFX_OK;
    case sfx::WholeFileResult::kTooLarge:
      return SFX_E_TOO_LARGE;
    case sfx::WholeFileResult::kNoMemory:
      return SFX_E_NO_MEMORY;
    case sfx::WholeFileResult::kReadError:
      break;
  }
  return SFX_E_READ;
}

}  // namespace

extern "C" {

int sfx_open_path(const char* path, sfx_archive** archive) {
  if (path == nullptr) return SFX_E_ARGUMENT;
  return sfx::OpenArchive(archive, [&](std::vector<uint8_t>& bytes) {
    return CodeOf(sfx::ReadWholePath(path, sfx::kLargestArchiveFile, bytes));
  });
}

int sfx_open_fd(int fd, sfx_archive** archive) {
  return sfx::OpenArchive(archive, [&](std::vector<uint8_t>& bytes) {
    return CodeOf(sfx::ReadWholeDescriptor(fd, sfx::kLargestArchiveFile, bytes));
  });
}

int sfx_member_extract_fd(sfx_archive* archive, size_t index, int fd) {
  return sfx::ExtractArchiveMember(archive, index, [&](const uint8_t* bytes, size_t count) {
    return sfx::WriteWholeDescriptor(fd, bytes, count);
  });
}

}  // extern "C"
