#include "platform/linux/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace sfx {

WholeFileResult ReadWholeDescriptor(int fd, uint64_t limit, std::vector<uint8_t>& bytes) {
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return WholeFileResult::kReadError;
  const bool regular = S_ISREG(status.st_mode);
  if (regular && static_cast<uint64_t>(status.st_size) > limit) return WholeFileResult::kTooLarge;
  try {
    bytes.clear();
    if (regular) bytes.reserve(static_cast<size_t>(status.st_size));
    // A regular file is read from its start with pread, so that the descriptor does not move; a
    // pipe or a device can only be read on from where it stands.
    uint64_t at = 0;
    uint8_t chunk[65536];
    for (;;) {
      ssize_t got = regular ? pread(fd, chunk, sizeof chunk, static_cast<off_t>(at)) : read(fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return WholeFileResult::kReadError;
      if (got == 0) return WholeFileResult::kRead;
      at += static_cast<uint64_t>(got);
      if (at > limit) return WholeFileResult::kTooLarge;
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
  } catch (const std::bad_alloc&) {
    return WholeFileResult::kNoMemory;
  }
}

WholeFileResult ReadWholePath(const char* path, uint64_t limit, std::vector<uint8_t>& bytes) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return WholeFileResult::kReadError;
  WholeFileResult result = ReadWholeDescriptor(fd, limit, bytes);
  close(fd);
  return result;
}

bool WriteWholeDescriptor(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    ssize_t put = write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return true;
}

}  // namespace sfx
