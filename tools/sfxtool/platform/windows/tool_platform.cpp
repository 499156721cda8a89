#include "platform/tool_platform.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/wide_path.h"
#include "tool_error.h"

namespace sfx {

std::vector<std::string> CommandArguments(int, char**) {
  // The wide command line: the narrow one is in the ANSI code page, which lacks most characters.
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::filesystem::path PathOf(const std::string& utf8) { return WideFromUtf8(utf8); }
std::string Utf8Of(const std::filesystem::path& path) { return Utf8FromWide(path.wstring()); }

std::string OwnExecutablePath() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::string();
  path.resize(length);
  return Utf8FromWide(path);
}

const char* PathSeparators() { return "/\\:"; }

std::string ErrorText(const std::error_code& error) { return error.message(); }

bool PathExists(const std::string& path) {
  return GetFileAttributesW(WidePathOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  HANDLE file = CreateFileW(WidePathOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
}

void ChangeDirectory(const std::string& path) {
  if (!SetCurrentDirectoryW(WideFromUtf8(path).c_str())) throw ToolError(path, SystemMessage(GetLastError()));
}

namespace {

// A reparse point (a link or a junction) is never followed.
EntryType TypeOfAttributes(DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryType::kOther;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryType::kDirectory;
  return attributes & FILE_ATTRIBUTE_DEVICE ? EntryType::kOther : EntryType::kRegular;
}

}  // namespace

std::vector<DirectoryEntry> ListDirectory(const std::string& path) {
  std::string pattern = path;
  if (pattern.empty() || pattern.find_last_of("/\\:") != pattern.size() - 1) pattern += "\\";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WidePathOf(pattern + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) throw ToolError(path, SystemMessage(GetLastError()));
  std::vector<DirectoryEntry> entries;
  do {
    std::string name = Utf8FromWide(found.cFileName);
    if (name == "." || name == "..") continue;
    entries.push_back({std::move(name), TypeOfAttributes(found.dwFileAttributes)});
  } while (FindNextFileW(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) throw ToolError(path, SystemMessage(error));
  return entries;
}

PathKind LookAt(const std::string& path) {
  HANDLE file = CreateFileW(WidePathOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) throw ToolError(path, SystemMessage(GetLastError()));
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(file, &info) != 0;
  DWORD error = GetLastError();
  CloseHandle(file);
  if (!known) throw ToolError(path, SystemMessage(error));
  return {TypeOfAttributes(info.dwFileAttributes), info.dwVolumeSerialNumber};
}

bool StandardOutputIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool PrepareStandardErrorForProgress() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(error, &mode)) return false;
  // Windows 10 and later take the erase sequence once asked to; an older console shows the line
  // without it.
  SetConsoleMode(error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  return true;
}

}  // namespace sfx
