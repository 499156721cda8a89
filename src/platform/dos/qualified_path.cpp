#include "platform/dos/qualified_path.h"

namespace sfx {

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Appends the components of relative to out (which holds "X:\" and maybe more), resolving "." and
// "..". length is out's length so far.
bool AppendComponents(const char* relative, char* out, size_t& length, size_t size) {
  const char* at = relative;
  while (*at != 0) {
    while (IsSeparator(*at)) ++at;
    const char* end = at;
    while (*end != 0 && !IsSeparator(*end)) ++end;
    const size_t count = static_cast<size_t>(end - at);
    const bool parent = count == 2 && at[0] == '.' && at[1] == '.';
    if (parent) {
      // Back to the separator in front of the last component; the root keeps its own.
      if (length <= 3) return false;
      while (out[length - 1] != '\\') --length;
      if (length > 3) --length;
    } else if (count > 0 && !(count == 1 && at[0] == '.')) {
      if (length > 3) {
        if (length + 1 >= size) return false;
        out[length++] = '\\';
      }
      for (size_t i = 0; i < count; ++i) {
        if (length + 1 >= size) return false;
        out[length++] = Upper(at[i]);
      }
    }
    at = end;
  }
  return true;
}

}  // namespace

char DriveOfPath(const char* path, char currentDrive) {
  return (path[0] != 0 && path[1] == ':') ? Upper(path[0]) : currentDrive;
}

bool QualifyPath(const char* path, char drive, const char* currentDirectory, char* out, size_t size) {
  if (size < 4) return false;
  if (path[0] != 0 && path[1] == ':') path += 2;
  out[0] = drive;
  out[1] = ':';
  out[2] = '\\';
  size_t length = 3;
  if (!IsSeparator(path[0]) && !AppendComponents(currentDirectory, out, length, size)) return false;
  if (!AppendComponents(path, out, length, size)) return false;
  out[length] = 0;
  return true;
}

}  // namespace sfx
