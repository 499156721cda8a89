#include "pack/dos_name.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "pack/cp437.h"
#include "pack/pack_error.h"

namespace sfx {
namespace {

bool IsAllowedInName(uint8_t c) {
  if (c >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// DOS's upper-case table for country 1, code page 437 (the one INT 21h function 6502h returns),
// from 80h up to A4h; the bytes above stay as they are. It makes accented letters plain where the
// code page has no capital for them (â to A), so the stored name is the one a DOS directory shows.
constexpr uint8_t kUpperCaseFrom80h[] = {
    0x80, 0x9A, 0x90, 0x41, 0x8E, 0x41, 0x8F, 0x80, 0x45, 0x45, 0x45, 0x49, 0x49,
    0x49, 0x8E, 0x8F, 0x90, 0x92, 0x92, 0x4F, 0x99, 0x4F, 0x55, 0x55, 0x59, 0x99,
    0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0x41, 0x49, 0x4F, 0x55, 0xA5,
};

char ToUpperDos(char c) {
  auto byte = static_cast<uint8_t>(c);
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  if (byte >= 0x80 && byte < 0x80 + sizeof kUpperCaseFrom80h) {
    return static_cast<char>(kUpperCaseFrom80h[byte - 0x80]);
  }
  return c;
}

}  // namespace

std::string ToDosName(std::string_view utf8Name) {
  std::string name = Utf8ToCp437(utf8Name);
  size_t dot = name.find('.');
  size_t baseLength = dot == std::string::npos ? name.size() : dot;
  size_t extensionLength = dot == std::string::npos ? 0 : name.size() - dot - 1;
  bool hasDot = dot != std::string::npos;
  if (baseLength < 1 || baseLength > 8 || (hasDot && extensionLength < 1) || extensionLength > 3 ||
      (hasDot && name.find('.', dot + 1) != std::string::npos)) {
    throw PackError("not an 8.3 name (1 to 8 characters, optionally a dot and 1 to 3 more)");
  }
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == dot) continue;
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (!IsAllowedInName(c)) {
      throw PackError(DescribeCodePoint(Cp437ToUnicode(c)) + " is not allowed in a DOS name");
    }
    name[i] = ToUpperDos(name[i]);
  }
  return name;
}

std::string DeriveDosName(std::string_view utf8Name,
                          const std::function<bool(const std::string&)>& isTaken) {
  std::string name = Utf8ToCp437Replacing(utf8Name, '_');
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1, 3);
  std::erase(base, '.');
  for (std::string* part : {&base, &extension}) {
    for (char& c : *part) c = IsAllowedInName(static_cast<uint8_t>(c)) ? ToUpperDos(c) : '_';
  }
  if (base.empty()) base.push_back('_');
  base.resize(std::min<size_t>(base.size(), 8));
  auto withBase = [&](const std::string& b) { return extension.empty() ? b : b + "." + extension; };
  std::string candidate = withBase(base);
  for (int number = 1; isTaken(candidate); ++number) {
    if (number > 9999999) throw PackError("no free 8.3 name left for " + std::string(utf8Name));
    std::string suffix(1, '~');
    suffix += std::to_string(number);
    candidate = withBase(base.substr(0, std::min(base.size(), 8 - suffix.size())) + suffix);
  }
  return candidate;
}

}  // namespace sfx
