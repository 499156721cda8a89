// UTF-8, the text of the hosts' names, consoles and files, one character at a time: the one codec the
// layers and sfxtool share. Free of the library, so that every stub can carry it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx {

inline constexpr size_t kUtf8MaxBytes = 4;

// Writes the 1 to 4 bytes of codePoint (at most U+10FFFF) to out and gives their count.
constexpr size_t EncodeUtf8(char32_t codePoint, char out[kUtf8MaxBytes]) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  size_t length = codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
  constexpr uint8_t kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t i = length - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
    codePoint >>= 6;
  }
  out[0] = static_cast<char>(kLead[length] | codePoint);
  return length;
}

// Reads the character at text, of which `available` bytes may be read: gives its length, or 0 for
// malformed UTF-8 (a stray or missing continuation byte, an overlong form, a surrogate, a code point
// past U+10FFFF, a sequence cut short). A NUL ends a sequence as any byte that does not continue it
// does, so NUL-terminated text may be read with kUtf8MaxBytes available.
constexpr size_t DecodeUtf8(const uint8_t* text, size_t available, char32_t& codePoint) {
  const uint8_t lead = text[0];
  size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
  }
  if (length == 0 || length > available) return 0;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (text[i] & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  codePoint = c;
  return length;
}

}  // namespace sfx
