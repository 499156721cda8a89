#include "json_text.h"

#include <cstdint>
#include <cstdio>

namespace sfx {
namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when none begins there: no
// overlong form, no surrogate, nothing beyond U+10FFFF.
size_t Utf8SequenceAt(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  auto continues = [&](size_t i, uint8_t low, uint8_t high) {
    return at + i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continues(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return continues(1, low, high) && continues(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return continues(1, low, high) && continues(2, 0x80, 0xBF) && continues(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

void AppendEscape(std::string& out, unsigned code) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
  out += escaped;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    size_t length = Utf8SequenceAt(text, at);
    if (length == 0) {
      // A byte outside UTF-8 as a lone low surrogate, the way Python's surrogateescape keeps it.
      AppendEscape(out, 0xDC00 + static_cast<uint8_t>(text[at]));
      ++at;
      continue;
    }
    char c = text[at];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<uint8_t>(c) < 0x20) {
          AppendEscape(out, static_cast<uint8_t>(c));
        } else {
          out.append(text.substr(at, length));
        }
    }
    at += length;
  }
  return out + "\"";
}

std::string JsonStringOrNull(const std::optional<std::string>& text) {
  return text ? JsonString(*text) : "null";
}

}  // namespace sfx
