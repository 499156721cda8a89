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

constexpr char kUnwritableDirectory[] = "Output directory name cannot be written in code page 437\r\n";

}  // namespace

int main() {
  static char tail[128];
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const bool writable = arguments == nullptr || sfx::CommandTailFromArguments(count, arguments, tail, sizeof tail);
  if (arguments != nullptr) LocalFree(arguments);

  static wchar_t ownPath[sfx::kWidePathSize];
  static char ownPathUtf8[sfx::kWidePathSize * 3];
  DWORD length = GetModuleFileNameW(nullptr, ownPath, sfx::kWidePathSize);
  ownPath[length < sfx::kWidePathSize ? length : 0] = 0;
  if (!sfx::WideToUtf8(ownPath, ownPathUtf8, sizeof ownPathUtf8)) ownPathUtf8[0] = 0;

  sfx::HostDos dos(writable ? tail : "", ownPathUtf8);
  if (!writable) {
    // Refused before anything is read, as a directory name too long for the prefix is.
    for (const char* at = kUnwritableDirectory; *at != 0; ++at) dos.CharacterOutput(static_cast<uint8_t>(*at));
    dos.Terminate(sfx::kStatusMemberFailed);
  }
  dos.Terminate(sfx::StubMain(dos, sfx::ReadStubFields()));
  return 0;
}
