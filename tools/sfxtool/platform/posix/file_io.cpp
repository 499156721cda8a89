#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "tool_error.h"

namespace sfx {
namespace {

[[noreturn]] void FailWithErrno(const std::string& path) {
  throw ToolError(path, std::strerror(errno));
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, std::time_t* modified) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) FailWithErrno(path);
  struct stat info;
  if (fstat(file.Get(), &info) != 0) FailWithErrno(path);
  if (!S_ISREG(info.st_mode)) throw ToolError(path, "not a regular file");
  if (modified) *modified = info.st_mtime;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  uint8_t buffer[65536];
  for (;;) {
    ssize_t got = read(file.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithErrno(path);
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

uint64_t ReadableFileSize(const std::string& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) FailWithErrno(path);
  struct stat info;
  if (fstat(file.Get(), &info) != 0) FailWithErrno(path);
  if (!S_ISREG(info.st_mode)) throw ToolError(path, "not a regular file");
  return static_cast<uint64_t>(info.st_size);
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string temporary = directory + "." + BaseName(path) + ".XXXXXX";
  FileDescriptor file(mkstemp(temporary.data()));
  if (file.Get() < 0) FailWithErrno(path);
  auto fail = [&](int error) {
    unlink(temporary.c_str());
    errno = error;
    FailWithErrno(path);
  };
  for (size_t done = 0; done < bytes.size();) {
    ssize_t put = write(file.Get(), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) fail(errno);
    done += static_cast<size_t>(put);
  }
  if (fchmod(file.Get(), mode & ~CurrentUmask()) != 0) fail(errno);
  // On disk before the rename, so that a crash cannot leave path naming a file half written.
  if (fsync(file.Get()) != 0) fail(errno);
  if (close(file.Release()) != 0) fail(errno);
  if (rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
}

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace sfx
