#include "pack/cp437.h"

#include <cstdio>

#include "pack/pack_error.h"
#include "platform/cp437_table.h"

namespace sfx {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point starting at pos, advancing pos past it; nullopt for malformed UTF-8, overlong
// forms and surrogates included.
std::optional<char32_t> NextCodePoint(std::string_view utf8, size_t& pos) {
  uint8_t lead = static_cast<uint8_t>(utf8[pos]);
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
  if (length == 0 || pos + length > utf8.size()) return std::nullopt;
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = static_cast<uint8_t>(utf8[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  pos += length;
  return c;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kCp437UpperHalf[byte - 0x80]; }

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
  for (int i = 0; i < 128; ++i) {
    if (kCp437UpperHalf[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char byte : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(byte)));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t start = pos;
    auto c = NextCodePoint(utf8, pos);
    if (!c) throw PackError("malformed UTF-8 at byte " + std::to_string(start));
    auto byte = UnicodeToCp437(*c);
    if (!byte) throw PackError(DescribeCodePoint(*c) + " has no code page 437 form");
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string Utf8ToCp437Replacing(std::string_view utf8, char replacement) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    auto c = NextCodePoint(utf8, pos);
    if (!c) ++pos;  // one byte of the malformed sequence at a time
    auto byte = c ? UnicodeToCp437(*c) : std::nullopt;
    out += byte ? static_cast<char>(*byte) : replacement;
  }
  return out;
}

std::string DescribeCodePoint(char32_t codePoint) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(codePoint));
  std::string text = number;
  if (codePoint >= 0x20 && codePoint != 0x7F && !(codePoint >= 0x80 && codePoint < 0xA0)) {
    text += " (";
    AppendUtf8(text, codePoint);
    text += ")";
  }
  return text;
}

}  // namespace sfx
