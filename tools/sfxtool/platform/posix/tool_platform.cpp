#include "platform/tool_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/posix/system_error_text.h"
#include "tool_error.h"

namespace sfx {

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path PathOf(const std::string& utf8) { return utf8; }
std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

const char* PathSeparators() { return "/"; }

bool PathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string ErrorText(const std::error_code& error) {
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return SystemErrorText(error.value());
  }
  return error.message();
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

void ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) != 0) throw ToolError(path, SystemErrorText(errno));
}

namespace {

EntryType TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::kRegular;
  return S_ISDIR(mode) ? EntryType::kDirectory : EntryType::kOther;
}

}  // namespace

std::vector<DirectoryEntry> ListDirectory(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
  if (!directory) throw ToolError(path, SystemErrorText(errno));
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    dirent* entry = readdir(directory.get());
    if (entry == nullptr) {
      if (errno != 0) throw ToolError(path, SystemErrorText(errno));
      return entries;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryType type = EntryType::kOther;
    if (entry->d_type == DT_REG) {
      type = EntryType::kRegular;
    } else if (entry->d_type == DT_DIR) {
      type = EntryType::kDirectory;
    } else if (entry->d_type == DT_UNKNOWN) {
      // Some file systems leave the type to a stat of its own.
      struct stat status;
      if (fstatat(dirfd(directory.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
        type = TypeOfMode(status.st_mode);
      }
    }
    entries.push_back({std::move(name), type});
  }
}

PathKind LookAt(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) throw ToolError(path, SystemErrorText(errno));
  return {TypeOfMode(status.st_mode), static_cast<uint64_t>(status.st_dev)};
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool PrepareStandardErrorForProgress() { return isatty(STDERR_FILENO) == 1; }

}  // namespace sfx
