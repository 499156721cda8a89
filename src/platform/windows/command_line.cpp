#include "platform/windows/command_line.h"

#include <cstring>
#include <cwchar>

#include "platform/windows/wide_text.h"

namespace sfx {

bool CommandTailFromArguments(int count, wchar_t** arguments, char* tail, size_t tailSize) {
  size_t used = 0;
  tail[0] = 0;
  for (int i = 1; i < count; ++i) {
    char argument[128];
    if (std::wcslen(arguments[i]) >= sizeof argument) break;  // longer than any command tail
    // A switch that code page 437 cannot write keeps '?' in its place: only its first letter counts.
    if (!WideStringToCp437(arguments[i], argument, sizeof argument) && arguments[i][0] != L'/') {
      return false;
    }
    const size_t length = std::strlen(argument);
    if (used + length + 2 > tailSize) break;
    if (used > 0) tail[used++] = ' ';
    std::memcpy(tail + used, argument, length);
    used += length;
    tail[used] = 0;
  }
  return true;
}

}  // namespace sfx
