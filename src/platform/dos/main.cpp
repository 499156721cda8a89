// The stub's entry under DOS, reached from start.S with the code and data segments in place: the DOS
// services, the Ctrl-C and critical-error handlers, and termination.
#include "platform/dos/dos_services.h"
#include "platform/dos/interrupt_vectors.h"
#include "run/stub_fields.h"
#include "startup/stub_main.h"

extern "C" {
[[noreturn]] void DosMain();
[[noreturn]] void DosControlBreak();
}

namespace {

// The interrupt handlers reach the services through this one pointer; there is one run per process.
sfx::DosServices* gServices = nullptr;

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
  services.Terminate(sfx::StubMain(services, sfx::ReadStubFields()));
}

void DosControlBreak() { gServices->EndOnControlBreak(); }
