#include "platform/host_cp437.h"

#include "platform/cp437_table.h"
#include "platform/utf8.h"

namespace sfx {

namespace {

// A character of code page 437 takes at most 3 bytes: its code points are all below U+10000.
size_t CodePointToUtf8(char16_t codePoint, char out[3]) {
  char encoded[kUtf8MaxBytes];
  size_t length = EncodeUtf8(codePoint, encoded);
  for (size_t i = 0; i < length; ++i) out[i] = encoded[i];
  return length;
}

}  // namespace

size_t Cp437ToUtf8(uint8_t byte, char out[3]) {
  return CodePointToUtf8(byte < 0x80 ? char16_t{byte} : kCp437UpperHalf[byte - 0x80], out);
}

size_t Cp437ControlGlyphToUtf8(uint8_t byte, char out[3]) {
  return CodePointToUtf8(byte < 0x20 ? kCp437ControlGlyphs[byte] : kCp437DeleteGlyph, out);
}

bool Cp437StringToUtf8(const char* text, char* out, size_t outSize) {
  size_t used = 0;
  for (; *text != 0; ++text) {
    char encoded[3];
    size_t length = Cp437ToUtf8(static_cast<uint8_t>(*text), encoded);
    if (used + length >= outSize) return false;
    for (size_t i = 0; i < length; ++i) out[used++] = encoded[i];
  }
  if (used >= outSize) return false;
  out[used] = 0;
  return true;
}

bool Utf8StringToCp437(const char* text, char* out, size_t outSize) {
  auto* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t used = 0;
  while (*bytes != 0) {
    char32_t codePoint = 0;
    size_t length = DecodeUtf8(bytes, kUtf8MaxBytes, codePoint);
    if (length == 0 || used + 1 >= outSize) return false;
    bytes += length;
    if (codePoint < 0x80) {
      out[used++] = static_cast<char>(codePoint);
      continue;
    }
    int found = -1;
    for (int i = 0; i < 128 && found < 0; ++i) {
      if (kCp437UpperHalf[i] == codePoint) found = i;
    }
    if (found < 0) return false;
    out[used++] = static_cast<char>(0x80 + found);
  }
  if (used >= outSize) return false;
  out[used] = 0;
  return true;
}

}  // namespace sfx
