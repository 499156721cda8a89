#include "file_io.h"

#include <windows.h>

#include <utility>

#include "platform/windows/interrupt_cleanup.h"
#include "platform/windows/wide_path.h"
#include "tool_error.h"

namespace sfx {
namespace {

[[noreturn]] void FailWithLastError(const std::string& path) {
  throw ToolError(path, SystemMessage(GetLastError()));
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return handle_; }
  bool Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

std::time_t UnixTime(const FILETIME& when) {
  constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
  const int64_t ticks = static_cast<int64_t>(uint64_t{when.dwHighDateTime} << 32 | when.dwLowDateTime);
  return static_cast<std::time_t>((ticks - kTicksFrom1601To1970) / 10000000);
}

// Opens a regular file for reading and tells what it is. Throws ToolError naming it.
HANDLE OpenRegularFile(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileW(WidePathOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) FailWithLastError(path);
  if (!GetFileInformationByHandle(file, &info)) {
    CloseHandle(file);
    FailWithLastError(path);
  }
  if (GetFileType(file) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(file);
    throw ToolError(path, "not a regular file");
  }
  return file;
}

}  // namespace

uint64_t ReadableFileSize(const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  FileHandle file(OpenRegularFile(path, info));
  return uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, std::time_t* modified) {
  BY_HANDLE_FILE_INFORMATION info;
  FileHandle file(OpenRegularFile(path, info));
  if (modified) *modified = UnixTime(info.ftLastWriteTime);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow));
  uint8_t buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) FailWithLastError(path);
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  return bytes;
}

FileView::FileView(const std::string& path) : copy_(ReadWholeFile(path)) {
  data_ = copy_.data();
  size_ = copy_.size();
}

FileView::~FileView() = default;

struct AtomicFileWriter::Temporary {
  std::string path;       // the file to make
  std::wstring name;      // the temporary file; empty once renamed or removed
  HANDLE file = INVALID_HANDLE_VALUE;
  RemovedOnInterrupt removedOnInterrupt;

  [[noreturn]] void Fail() {
    DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    DeleteFileW(name.c_str());
    removedOnInterrupt.Forget();
    name.clear();
    SetLastError(error);
    FailWithLastError(path);
  }
};

AtomicFileWriter::AtomicFileWriter(const std::string& path) : temporary_(std::make_unique<Temporary>()) {
  temporary_->path = path;
  const std::wstring target = WidePathOf(path);
  InterruptCleanupHeld held;
  for (unsigned attempt = 0; attempt < 100 && temporary_->file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary_->name = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".tmp";
    // Shared for deletion only, so that an interrupt can delete it while it is written.
    temporary_->file = CreateFileW(temporary_->name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                   CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (temporary_->file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (temporary_->file == INVALID_HANDLE_VALUE) {
    temporary_->name.clear();
    FailWithLastError(path);
  }
  temporary_->removedOnInterrupt.Keep(temporary_->name);
}

AtomicFileWriter::~AtomicFileWriter() {
  if (temporary_->file != INVALID_HANDLE_VALUE) CloseHandle(temporary_->file);
  if (!temporary_->name.empty()) DeleteFileW(temporary_->name.c_str());
}

void AtomicFileWriter::Write(std::span<const uint8_t> bytes) {
  for (size_t done = 0; done < bytes.size();) {
    DWORD put = 0;
    const DWORD count = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(temporary_->file, bytes.data() + done, count, &put, nullptr)) temporary_->Fail();
    done += put;
  }
}

// Windows has no permission bits to apply: the new file takes the directory's defaults.
void AtomicFileWriter::Commit(mode_t) {
  Temporary& temporary = *temporary_;
  // On disk before the rename, so that a crash cannot leave path naming a file half written.
  if (!FlushFileBuffers(temporary.file)) temporary.Fail();
  HANDLE file = std::exchange(temporary.file, INVALID_HANDLE_VALUE);
  if (!CloseHandle(file)) temporary.Fail();
  if (!MoveFileExW(temporary.name.c_str(), WidePathOf(temporary.path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    temporary.Fail();
  }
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
  auto separator = [](char c) { return c == '/' || c == '\\' || c == ':'; };
  while (trimmed.size() > 1 && separator(trimmed.back())) trimmed.pop_back();
  size_t at = trimmed.find_last_of("/\\:");
  return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}

}  // namespace sfx
