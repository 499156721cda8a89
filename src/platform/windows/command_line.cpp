#include "platform/windows/command_line.h"

#include <cstring>
#include <cwchar>

#include "platform/windows/wide_text.h"

namespace sfx {

ArgumentsRead CommandTailFromArguments(int count, wchar_t** arguments, char* tail, size_t tailSize) {
  size_t used = 0;
  bool usageWanted = false;
  tail[0] = 0;
  for (int i = 1; i < count; ++i) {
    const wchar_t* argument = arguments[i];
    if (std::wcscmp(argument, L"--version") == 0 && !usageWanted) return ArgumentsRead::kVersion;
    if (std::wcscmp(argument, L"--help") == 0) argument = L"/?";
    if (std::wcsncmp(argument, L"/?", 2) == 0) usageWanted = true;
    const size_t separator = used > 0 ? 1 : 0;
    // Each character is one byte in code page 437.
    if (used + separator + std::wcslen(argument) + 1 > tailSize) return ArgumentsRead::kTooLong;
    char* converted = tail + used + separator;
    if (!WideStringToCp437(argument, converted, tailSize - used - separator)) {
      if (argument[0] != L'/') return ArgumentsRead::kUnwritable;
      // Only a switch's first letter counts, and one code page 437 lacks must not read as /?.
      for (size_t j = 0; argument[j] != 0; ++j) {
        if (converted[j] == '?' && argument[j] != L'?') converted[j] = '_';
      }
    }
    if (separator != 0) tail[used] = ' ';
    used += separator + std::strlen(converted);
  }
  tail[used] = 0;
  return ArgumentsRead::kTail;
}

}  // namespace sfx
