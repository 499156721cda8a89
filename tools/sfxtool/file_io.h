// Whole-file reads and the atomic write by which a failed command leaves no output behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sfx {

// Throws ToolError naming the file when it cannot be read or is not a regular file. The
// modification time, when asked for, is that of the file that was read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, std::time_t* modified = nullptr);

// The size of a regular file that can be opened for reading. Throws ToolError naming the file, with
// the system's own words, when it cannot be opened or is not a regular file.
uint64_t ReadableFileSize(const std::string& path);

// Writes a temporary file in path's directory and renames it to path, so that path either keeps
// what it had or holds all of bytes. The mode is applied through the umask. Throws ToolError.
void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, mode_t mode);

// A file written piece by piece into a temporary file in path's directory and renamed to path by
// Commit, so that path either keeps what it had or holds everything written; without Commit the
// temporary file is removed. The mode is applied through the umask. Throws ToolError.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void Write(std::span<const uint8_t> bytes);
  void Commit(mode_t mode);

 private:
  struct Temporary;
  std::unique_ptr<Temporary> temporary_;
};

// A regular file's bytes to look at in place: mapped where the system maps files, so that only the
// pages looked at are read. A link is not followed. Throws ToolError naming the file.
class FileView {
 public:
  explicit FileView(const std::string& path);
  ~FileView();
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;

  std::span<const uint8_t> Bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t> copy_;  // the bytes, where they are read rather than mapped
};

// The last component of a path.
std::string BaseName(const std::string& path);

}  // namespace sfx
