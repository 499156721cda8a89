// The stub's entry on Windows: the command line as wide characters, the own path
// as Windows names it, the Windows DOS layer, and termination.
#include <windows.h>
#include <shellapi.h>

#include "console/exit_status.h"
#include "platform/host_dos.h"
#include "run/stub_fields.h"
#include "platform/windows/command_line.h"
#include "platform/windows/host_paths.h"
#include "platform/windows/wide_text.h"
#include "startup/stub_main.h"

namespace {

void Print(sfx::Dos& dos, const char* text) {
  for (const char* at = text; *at != 0; ++at) dos.CharacterOutput(static_cast<uint8_t>(*at));
}

}  // namespace

int main() {
  static char tail[sfx::kHostCommandTailRoom + 1];
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  sfx::ArgumentsRead read = sfx::ArgumentsRead::kTail;
  if (arguments != nullptr) {
    read = sfx::CommandTailFromArguments(count, arguments, tail, sizeof tail);
    LocalFree(arguments);
  }

  static wchar_t ownPath[sfx::kWidePathSize];
  static char ownPathUtf8[sfx::kWidePathSize * 3];
  DWORD length = GetModuleFileNameW(nullptr, ownPath, sfx::kWidePathSize);
  ownPath[length < sfx::kWidePathSize ? length : 0] = 0;
  if (!sfx::WideToUtf8(ownPath, ownPathUtf8, sizeof ownPathUtf8)) ownPathUtf8[0] = 0;

  sfx::HostDos dos(read == sfx::ArgumentsRead::kTail ? tail : "", ownPathUtf8);
  // The refusals come before anything is read, as a directory name too long for the prefix does.
  switch (read) {
    case sfx::ArgumentsRead::kTail:
      break;
    case sfx::ArgumentsRead::kVersion:
      Print(dos, "sfxstub " SFX_STUB_VERSION "\r\n");
      dos.Terminate(0);
      break;
    case sfx::ArgumentsRead::kTooLong:
      Print(dos, "Output directory name too long\r\n");
      dos.Terminate(sfx::kStatusMemberFailed);
      break;
    case sfx::ArgumentsRead::kUnwritable:
      Print(dos, "Output directory name cannot be written in code page 437\r\n");
      dos.Terminate(sfx::kStatusMemberFailed);
      break;
  }
  dos.Terminate(sfx::StubMain(dos, sfx::ReadStubFields()));
  return 0;
}
