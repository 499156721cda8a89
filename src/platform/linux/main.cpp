// The stub's entry on the host: the arguments as a command tail, the host's DOS layer, and termination.
#include <unistd.h>

#include <climits>

#include "console/exit_status.h"
#include "platform/host_dos.h"
#include "platform/linux/host_command_line.h"
#include "run/stub_fields.h"
#include "startup/stub_main.h"

namespace {

void Print(sfx::Dos& dos, const char* text) {
  for (const char* at = text; *at != 0; ++at) dos.CharacterOutput(static_cast<uint8_t>(*at));
}

}  // namespace

int main(int argc, char** argv) {
  static char tail[sfx::kHostCommandTailRoom + 1];
  const sfx::ArgumentsRead read = sfx::CommandTailFromArguments(argc, argv, tail, sizeof tail);
  static char ownPath[PATH_MAX];
  ssize_t pathLength = readlink("/proc/self/exe", ownPath, sizeof ownPath - 1);
  ownPath[pathLength > 0 ? pathLength : 0] = 0;
  sfx::HostDos dos(read == sfx::ArgumentsRead::kTail ? tail : "", ownPath);
  if (read == sfx::ArgumentsRead::kVersion) {
    Print(dos, "sfxstub " SFX_STUB_VERSION "\r\n");
    dos.Terminate(0);
  }
  if (read == sfx::ArgumentsRead::kTooLong) {
    // Refused before anything is read, as a directory name too long for the prefix is.
    Print(dos, "Output directory name too long\r\n");
    dos.Terminate(sfx::kStatusMemberFailed);
  }
  dos.Terminate(sfx::StubMain(dos, sfx::ReadStubFields()));
  return 0;
}
