// The stub's entry under DOS, reached from start.S in real mode with the segment limits raised: its
// fields image, the DOS services, the Ctrl-C and critical-error handlers, and termination.
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupt_vectors.h"
#include "startup/stub_main.h"

extern "C" {
[[noreturn]] void DosMain();
[[noreturn]] void DosControlBreak();
}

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

// The interrupt handlers reach the services through this one pointer; there is one run per process.
sfx::DosServices* gServices = nullptr;

sfx::StubFields ReadFields() {
  sfx::StubFields fields;
  for (int i = 0; i < 4; ++i) fields.archiveOffset |= uint32_t{gFieldsImage.archiveOffset[i]} << (8 * i);
  for (int i = 0; i < 13; ++i) fields.selfName[i] = gFieldsImage.selfName[i];
  fields.selfName[12] = 0;
  return fields;
}

}  // namespace

void DosMain() {
  static sfx::DosServices services;
  gServices = &services;
  // DOS puts both vectors back from the program segment prefix when the program ends.
  sfx::SetInterruptVector(0x23, ControlBreakEntry);
  const sfx::DosVersion version = services.GetVersion();
  // Fail exists from DOS 3.1 on; before that the default handler's question stays.
  if (version.major > 3 || (version.major == 3 && version.minor >= 10)) {
    sfx::SetInterruptVector(0x24, CriticalErrorEntry);
  }
  services.Terminate(sfx::StubMain(services, ReadFields()));
}

void DosControlBreak() { gServices->EndOnControlBreak(); }
