#include "platform/host_cp437.h"

#include "platform/cp437_table.h"

namespace sfx {

namespace {

// Decodes one UTF-8 character at text; 0 on a malformed or overlong sequence.
size_t DecodeUtf8(const uint8_t* text, uint32_t& codePoint) {
  uint8_t lead = text[0];
  size_t length;
  uint32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (text[i] & 0x3F);
  }
  return codePoint < minimum ? 0 : length;
}

}  // namespace

namespace {

size_t CodePointToUtf8(char16_t codePoint, char out[3]) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 3;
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
    uint32_t codePoint;
    size_t length = DecodeUtf8(bytes, codePoint);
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
