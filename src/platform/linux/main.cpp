// The stub's entry on the host: its fields image, the host's DOS layer, and termination.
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

}  // namespace

int main(int argc, char** argv) {
  static char tail[128];
  size_t used = 0;
  for (int i = 1; i < argc; ++i) {
    size_t length = std::strlen(argv[i]);
    if (used + length + 2 > sizeof tail) break;
    if (i > 1) tail[used++] = ' ';
    std::memcpy(tail + used, argv[i], length);
    used += length;
  }
  tail[used] = 0;
  static char ownPath[PATH_MAX];
  ssize_t pathLength = readlink("/proc/self/exe", ownPath, sizeof ownPath - 1);
  ownPath[pathLength > 0 ? pathLength : 0] = 0;
  sfx::HostDos dos(tail, ownPath);
  dos.Terminate(sfx::StubMain(dos, ReadFields()));
  return 0;
}
