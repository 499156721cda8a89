#include "platform/host_cp437.h"

namespace sfx {

namespace {

// The glyphs of 80h to FFh.
constexpr uint16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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

size_t Cp437ToUtf8(uint8_t byte, char out[3]) {
  if (byte < 0x80) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  uint16_t codePoint = kUpperHalf[byte - 0x80];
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
      if (kUpperHalf[i] == codePoint) found = i;
    }
    if (found < 0) return false;
    out[used++] = static_cast<char>(0x80 + found);
  }
  if (used >= outSize) return false;
  out[used] = 0;
  return true;
}

}  // namespace sfx
