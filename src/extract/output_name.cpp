#include "extract/output_name.h"

namespace sfx {

namespace {

uint16_t NameLength(const uint8_t* name) {
  uint16_t length = 0;
  while (length < kStoredNameSize && name[length] != 0) ++length;
  return length;
}

}  // namespace

bool CutUnendedName(MemberHeader& header) {
  uint8_t* name = header.name();
  if (NameLength(name) < kStoredNameSize) return false;
  name[kStoredNameSize - 1] = 0;
  return true;
}

bool DropDirectoryPart(MemberHeader& header) {
  uint8_t* name = header.name();
  const uint16_t length = NameLength(name);
  uint16_t start = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (name[i] == ':' || name[i] == '\\' || name[i] == '/') start = static_cast<uint16_t>(i + 1);
  }
  if (start == 0) return false;
  for (uint16_t i = start; i <= length; ++i) name[i - start] = name[i];
  return true;
}

bool ReplaceControlBytes(MemberHeader& header) {
  uint8_t* name = header.name();
  bool replaced = false;
  for (uint16_t i = 0; i < kStoredNameSize && name[i] != 0; ++i) {
    if (name[i] < 0x20 || name[i] == 0x7F) {
      name[i] = '_';
      replaced = true;
    }
  }
  return replaced;
}

bool ReplaceRefusedBytes(MemberHeader& header, const char* cannotHold, const char* cannotEndIn) {
  uint8_t* name = header.name();
  const uint16_t length = NameLength(name);
  bool replaced = false;
  auto among = [](uint8_t byte, const char* set) {
    for (; *set != 0; ++set) {
      if (static_cast<uint8_t>(*set) == byte) return true;
    }
    return false;
  };
  for (uint16_t i = 0; i < length; ++i) {
    if (among(name[i], cannotHold)) {
      name[i] = '_';
      replaced = true;
    }
  }
  for (uint16_t i = length; i > 0 && among(name[i - 1], cannotEndIn); --i) {
    name[i - 1] = '_';
    replaced = true;
  }
  return replaced;
}

bool IsUsableName(const uint8_t* name) {
  const uint16_t length = NameLength(name);
  const bool dots = (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
  return length != 0 && !dots;
}

}  // namespace sfx
