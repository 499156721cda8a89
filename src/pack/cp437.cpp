#include "pack/cp437.h"

#include <cstdio>

#include "pack/pack_error.h"
#include "platform/cp437_table.h"
#include "platform/utf8.h"

namespace sfx {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  char encoded[kUtf8MaxBytes];
  out.append(encoded, EncodeUtf8(c, encoded));
}

// The code point starting at pos, advancing pos past it; nullopt for malformed UTF-8.
std::optional<char32_t> NextCodePoint(std::string_view utf8, size_t& pos) {
  char32_t c = 0;
  size_t length = DecodeUtf8(reinterpret_cast<const uint8_t*>(utf8.data()) + pos, utf8.size() - pos, c);
  if (length == 0) return std::nullopt;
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
