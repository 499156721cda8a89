#include "platform/windows/wide_text.h"

#include <windows.h>

#include "platform/cp437_table.h"

namespace sfx {

wchar_t Cp437ToWide(uint8_t byte) {
  return byte < 0x80 ? static_cast<wchar_t>(byte) : static_cast<wchar_t>(kCp437UpperHalf[byte - 0x80]);
}

bool WideToCp437(wchar_t character, uint8_t& byte) {
  if (character < 0x80) {
    byte = static_cast<uint8_t>(character);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kCp437UpperHalf[i] == static_cast<char16_t>(character)) {
      byte = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  }
  return false;
}

bool Cp437StringToWide(const char* text, wchar_t* out, size_t outSize) {
  size_t used = 0;
  for (; *text != 0; ++text) {
    if (used + 1 >= outSize) return false;
    out[used++] = Cp437ToWide(static_cast<uint8_t>(*text));
  }
  if (used >= outSize) return false;
  out[used] = 0;
  return true;
}

bool WideStringToCp437(const wchar_t* text, char* out, size_t outSize) {
  size_t used = 0;
  bool whole = true;
  for (; *text != 0; ++text) {
    if (used + 1 >= outSize) return false;
    uint8_t byte;
    if (!WideToCp437(*text, byte)) {
      byte = '?';
      whole = false;
    }
    out[used++] = static_cast<char>(byte);
  }
  if (used >= outSize) return false;
  out[used] = 0;
  return whole;
}

bool Utf8ToWide(const char* text, wchar_t* out, size_t outSize) {
  if (outSize == 0 || outSize > 0x7FFFFFFF) return false;
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, out, static_cast<int>(outSize)) > 0;
}

bool WideToUtf8(const wchar_t* text, char* out, size_t outSize) {
  if (outSize == 0 || outSize > 0x7FFFFFFF) return false;
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, static_cast<int>(outSize),
                             nullptr, nullptr) > 0;
}

}  // namespace sfx
