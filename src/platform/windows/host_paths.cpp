#include "platform/windows/host_paths.h"

#include <initializer_list>

#include "platform/dos.h"
#include "platform/windows/wide_text.h"

namespace sfx {

namespace {

// Below the plain form's limit of 260, less room for the 8.3 name that is put behind a directory.
constexpr DWORD kPlainPathLimit = 248;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

uint16_t ResolveWidePath(const wchar_t* hostPath, WidePath& path) {
  wchar_t full[kWidePathSize];
  const wchar_t* source = hostPath;
  const wchar_t* prefix = L"";
  const bool alreadyLong = hostPath[0] == L'\\' && hostPath[1] == L'\\' && hostPath[2] == L'?' &&
                           hostPath[3] == L'\\';
  if (!alreadyLong) {
    DWORD length = GetFullPathNameW(hostPath, kWidePathSize, full, nullptr);
    if (length == 0) return DosErrorFromWindows(GetLastError());
    if (length >= kWidePathSize) return kDosPathNotFound;
    source = full;
    if (length >= kPlainPathLimit) {
      // \\server\share becomes \\?\UNC\server\share, C:\x becomes \\?\C:\x.
      const bool unc = full[0] == L'\\' && full[1] == L'\\';
      prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
      if (unc) source = full + 1;
    }
  }
  size_t used = 0;
  for (const wchar_t* part : {prefix, source}) {
    for (; *part != 0; ++part) {
      if (used + 1 >= kWidePathSize) return kDosPathNotFound;
      path.text[used++] = *part;
    }
  }
  path.text[used] = 0;
  path.nameStart = 0;
  for (size_t i = 0; i < used; ++i) {
    if (IsSeparator(path.text[i])) path.nameStart = i + 1;
  }
  return 0;
}

uint16_t ResolveDosPath(const char* dosPath, WidePath& path) {
  wchar_t given[kWidePathSize];
  if (!Cp437StringToWide(dosPath, given, kWidePathSize)) return kDosPathNotFound;
  if (given[0] == 0) return kDosFileNotFound;
  return ResolveWidePath(given, path);
}

uint16_t DosErrorFromWindows(DWORD error) {
  switch (error) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
      return kDosPathNotFound;
    case ERROR_ALREADY_EXISTS:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_DELETE_PENDING:
      return kDosAccessDenied;
    default:
      return error != 0 && error < 89 ? static_cast<uint16_t>(error) : uint16_t{kDosGeneralFailure};
  }
}

}  // namespace sfx
