/*
 * Carries text and paths between UTF-8 and the wide API. WidePathOf starts from WideFromUtf8 and
 * SystemMessage usually ends in Utf8FromWide, so both conversions share one pattern: a call to
 * measure, then a call to fill.
 */
#include "platform/windows/wide_path.h"

#include <cerrno>
#include <cstring>

namespace sfx {

std::wstring WideFromUtf8(const std::string& text) {
  // The API treats a length of zero as an error, so empty text returns before it. As the length is
  // passed explicitly, no terminator is counted.
  if (text.empty()) return std::wstring();
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

std::wstring WidePathOf(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  // The prefix turns off the system's own path normalising, so the path is first made absolute
  // with backslashes. One that already has the prefix is left alone.
  if (wide.size() < 248 || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return wide;
  std::wstring full(length, L'\0');
  // The measuring call counted the terminator; this one does not, so the resize drops it.
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  full.resize(length);
  // \\server\share becomes \\?\UNC\server\share: substr(1) keeps one of the two leading
  // backslashes.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC" + full.substr(1);
  return L"\\\\?\\" + full;
}

std::string SystemMessage(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::strerror(ENOSPC);
    case ERROR_DIRECTORY:
      return std::strerror(ENOTDIR);
    default:
      break;
  }
  wchar_t* text = nullptr;
  // The system allocates this buffer, hence the cast of a pointer's address and the LocalFree.
  // Inserts are ignored because no arguments are passed for them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
    message.pop_back();
  }
  return Utf8FromWide(message);
}

}  // namespace sfx
