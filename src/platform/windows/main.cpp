// The stub's entry on Windows: its fields image, the command line as wide characters, the own path
// as Windows names it, the Windows DOS layer, and termination.
#include <windows.h>
#include <shellapi.h>

#include "console/exit_status.h"
#include "platform/host_dos.h"
#include "platform/windows/command_line.h"
#include "platform/windows/host_paths.h"
#include "platform/windows/wide_text.h"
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
  dos.Terminate(sfx::StubMain(dos, ReadFields()));
  return 0;
}
