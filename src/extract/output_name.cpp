#include "extract/output_name.h"

namespace sfx {

NameCheck CheckStoredName(MemberHeader& header) {
  uint8_t* name = header.name();
  NameCheck check = NameCheck::kUnchanged;
  uint16_t length = 0;
  while (length < kStoredNameSize && name[length] != 0) ++length;
  if (length == kStoredNameSize) {
    length = kStoredNameSize - 1;
    name[length] = 0;
    check = NameCheck::kCut;
  }
  uint16_t start = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (name[i] == ':' || name[i] == '\\' || name[i] == '/') start = static_cast<uint16_t>(i + 1);
  }
  if (start > 0) {
    for (uint16_t i = start; i <= length; ++i) name[i - start] = name[i];
    length = static_cast<uint16_t>(length - start);
    check = NameCheck::kReduced;
  }
  const bool dots = (length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.');
  if (length == 0 || dots) return NameCheck::kUnusable;
  return check;
}

}  // namespace sfx
