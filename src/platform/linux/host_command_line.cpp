#include "platform/linux/host_command_line.h"

#include <sys/stat.h>

#include <cstring>

namespace sfx {

namespace {

bool IsAbsoluteHostPath(const char* argument) {
  if (argument[0] != '/') return false;
  const char* rest = argument + 1;
  if (std::strchr(rest, '/') != nullptr) return true;
  // The switches DOS knows: the root is typed as a backslash.
  if (rest[0] == 0 || rest[0] == '?' || ((rest[0] == 'W' || rest[0] == 'w') && rest[1] == 0)) return false;
  struct stat status;
  return stat(argument, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ArgumentsRead CommandTailFromArguments(int count, char** arguments, char* tail, size_t tailSize) {
  size_t used = 0;
  bool usageWanted = false;
  tail[0] = 0;
  for (int i = 1; i < count; ++i) {
    const char* argument = arguments[i];
    if (std::strcmp(argument, "--version") == 0 && !usageWanted) return ArgumentsRead::kVersion;
    if (std::strcmp(argument, "--help") == 0) argument = "/?";
    if (std::strncmp(argument, "/?", 2) == 0) usageWanted = true;
    const size_t length = std::strlen(argument);
    const size_t separator = used > 0 ? 1 : 0;
    if (used + separator + length + 1 > tailSize) return ArgumentsRead::kTooLong;
    if (separator != 0) tail[used++] = ' ';
    const bool hostPath = IsAbsoluteHostPath(argument);
    for (size_t j = 0; j < length; ++j) tail[used++] = hostPath && argument[j] == '/' ? '\\' : argument[j];
    tail[used] = 0;
  }
  return ArgumentsRead::kTail;
}

}  // namespace sfx
