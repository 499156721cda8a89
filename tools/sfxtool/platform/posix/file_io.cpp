#include "file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/posix/interrupt_cleanup.h"
#include "platform/posix/system_error_text.h"
#include "tool_error.h"

namespace sfx {
namespace {

[[noreturn]] void FailWithErrno(const std::string& path) {
  throw ToolError(path, SystemErrorText(errno));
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
  // The size the file has is read straight into place, in large blocks; what it grew by meanwhile
  // comes on behind through a small buffer.
  constexpr size_t kBlock = size_t{1} << 20;
  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t done = 0;
  uint8_t more[4096];
  for (;;) {
    const bool inPlace = done < bytes.size();
    uint8_t* to = inPlace ? bytes.data() + done : more;
    ssize_t got = read(file.Get(), to, inPlace ? std::min(kBlock, bytes.size() - done) : sizeof more);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWithErrno(path);
    if (got == 0) break;
    if (!inPlace) bytes.insert(bytes.end(), more, more + got);
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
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

FileView::FileView(const std::string& path) {
  // Not blocking, in case a pipe has taken the file's place since the directory was read.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.Get() < 0) FailWithErrno(path);
  struct stat info;
  if (fstat(file.Get(), &info) != 0) FailWithErrno(path);
  if (!S_ISREG(info.st_mode)) throw ToolError(path, "not a regular file");
  if (info.st_size == 0) return;
  void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, file.Get(), 0);
  if (mapped == MAP_FAILED) FailWithErrno(path);
  data_ = static_cast<const uint8_t*>(mapped);
  size_ = static_cast<size_t>(info.st_size);
}

FileView::~FileView() {
  if (data_) munmap(const_cast<uint8_t*>(data_), size_);
}

struct AtomicFileWriter::Temporary {
  std::string path;  // the file to make
  std::string name;  // the temporary file; empty once renamed or removed
  int fd = -1;
  RemovedOnInterrupt removedOnInterrupt;

  [[noreturn]] void Fail(int error) {
    if (fd >= 0) close(std::exchange(fd, -1));
    unlink(name.c_str());
    removedOnInterrupt.Forget();
    name.clear();
    errno = error;
    FailWithErrno(path);
  }
};

AtomicFileWriter::AtomicFileWriter(const std::string& path) : temporary_(std::make_unique<Temporary>()) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  temporary_->path = path;
  temporary_->name = directory + "." + BaseName(path) + ".XXXXXX";
  EndingSignalsHeld held;
  temporary_->fd = mkstemp(temporary_->name.data());
  if (temporary_->fd < 0) {
    temporary_->name.clear();
    FailWithErrno(path);
  }
  temporary_->removedOnInterrupt.Keep(temporary_->name, temporary_->fd);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (temporary_->fd >= 0) close(temporary_->fd);
  if (!temporary_->name.empty()) unlink(temporary_->name.c_str());
}

void AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t put = write(temporary_->fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) temporary_->Fail(errno);
    done += static_cast<size_t>(put);
  }
}

void AtomicFileWriter::Commit(mode_t mode) {
  Temporary& temporary = *temporary_;
  if (fchmod(temporary.fd, mode & ~CurrentUmask()) != 0) temporary.Fail(errno);
  // On disk before the rename, so that a crash cannot leave path naming a file half written.
  if (fsync(temporary.fd) != 0) temporary.Fail(errno);
  if (close(std::exchange(temporary.fd, -1)) != 0) temporary.Fail(errno);
  if (rename(temporary.name.c_str(), temporary.path.c_str()) != 0) temporary.Fail(errno);
  temporary.removedOnInterrupt.Forget();
  temporary.name.clear();
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
  AtomicFileWriter writer(path);
  writer.Write(bytes);
  writer.Commit(mode);
}

std::string BaseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace sfx
