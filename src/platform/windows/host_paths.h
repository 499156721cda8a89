// DOS paths on Windows: drive letters are real, '\' and '/' both separate, code page 437 names
// become UTF-16 for the wide API, and the file system itself matches names without regard to case.
// A path too long for the plain form is given the \\?\ form, which has no such limit.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace sfx {

inline constexpr size_t kWidePathSize = 32768;  // the longest path the wide API takes, with its NUL

struct WidePath {
  wchar_t text[kWidePathSize] = {};
  size_t nameStart = 0;  // where the last component begins in text
};

// Maps dosPath (code page 437) onto a full Windows path. Returns 0, or a DOS error code.
uint16_t ResolveDosPath(const char* dosPath, WidePath& path);

// The same for a host path that is already UTF-16.
uint16_t ResolveWidePath(const wchar_t* hostPath, WidePath& path);

// The DOS error code for a Windows error code. Windows keeps the DOS codes below 89 with their DOS
// meaning; a malformed name is "path not found"; the rest has no DOS equivalent.
uint16_t DosErrorFromWindows(DWORD error);

}  // namespace sfx
