// The stub's entry on the host: the arguments as a command tail, the host's DOS layer, and termination.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/host_dos.h"
#include "run/stub_fields.h"
#include "startup/stub_main.h"

namespace {

// An argument that begins with a slash is a switch to the command tail. A host path such as /srv/out
// must not become one (nor /www/out the switch /W): an argument that holds a second slash, or names
// an existing directory, goes into the tail in DOS form, where a leading backslash is the root.
bool IsAbsoluteHostPath(const char* argument) {
  if (argument[0] != '/') return false;
  if (std::strchr(argument + 1, '/') != nullptr) return true;
  struct stat status;
  return stat(argument, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  static char tail[128];
  size_t used = 0;
  for (int i = 1; i < argc; ++i) {
    size_t length = std::strlen(argv[i]);
    if (used + length + 2 > sizeof tail) break;
    if (i > 1) tail[used++] = ' ';
    const bool hostPath = IsAbsoluteHostPath(argv[i]);
    for (size_t j = 0; j < length; ++j) tail[used++] = hostPath && argv[i][j] == '/' ? '\\' : argv[i][j];
  }
  tail[used] = 0;
  static char ownPath[PATH_MAX];
  ssize_t pathLength = readlink("/proc/self/exe", ownPath, sizeof ownPath - 1);
  ownPath[pathLength > 0 ? pathLength : 0] = 0;
  sfx::HostDos dos(tail, ownPath);
  dos.Terminate(sfx::StubMain(dos, sfx::ReadStubFields()));
  return 0;
}
