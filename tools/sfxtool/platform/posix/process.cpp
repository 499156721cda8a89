// What the tool knows of its own process on a POSIX system.
#include <unistd.h>

#include <climits>

#include "platform/tool_platform.h"

namespace sfx {

std::string OwnExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length < 0 ? std::string() : std::string(path, static_cast<size_t>(length));
}

bool WorkerThreadsRun() { return true; }

}  // namespace sfx
