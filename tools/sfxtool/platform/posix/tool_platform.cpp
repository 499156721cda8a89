#include "platform/tool_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "tool_error.h"

namespace sfx {

std::vector<std::string> CommandArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path PathOf(const std::string& utf8) { return utf8; }
std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

std::string OwnExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length < 0 ? std::string() : std::string(path, static_cast<size_t>(length));
}

const char* PathSeparators() { return "/"; }

bool PathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

void ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) != 0) throw ToolError(path, std::strerror(errno));
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool PrepareStandardErrorForProgress() { return isatty(STDERR_FILENO) == 1; }

}  // namespace sfx
