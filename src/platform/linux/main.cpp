// The stub's entry on the host: its fields image, the host's DOS layer, and termination.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/host_dos.h"
#include "startup/stub_main.h"

namespace {

// The tag and the two fields, at a fixed place in the stub's image. Written into a copy of the stub
// by whatever appends an archive, and read at run time: volatile keeps the compiler from folding the
// build-time values into the code.
struct FieldsImage {
  uint8_t tag[16];
  uint8_t archiveOffset[4];
  uint8_t selfName[13];
};
__attribute__((used)) volatile FieldsImage gFieldsImage = {
    {'s', 'f', 'x', 's', 't', 'u', 'b', '-', 'f', 'i', 'e', 'l', 'd', 's', 0, 1}, {0, 0, 0, 0}, {0}};

sfx::StubFields ReadFields() {
  sfx::StubFields fields;
  for (int i = 0; i < 4; ++i) fields.archiveOffset |= uint32_t{gFieldsImage.archiveOffset[i]} << (8 * i);
  for (int i = 0; i < 13; ++i) fields.selfName[i] = gFieldsImage.selfName[i];
  fields.selfName[12] = 0;
  return fields;
}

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
  dos.Terminate(sfx::StubMain(dos, ReadFields()));
  return 0;
}
