// The 8.3 names that members and self-extracting files go by under DOS.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sfx {

// The stored form of a UTF-8 name: code page 437, upper-cased as DOS does for code page 437. Throws PackError when
// the name does not fit 8.3 (1 to 8 characters, optionally a dot and 1 to 3 more) or holds a
// character DOS does not allow in names.
std::string ToDosName(std::string_view utf8Name);

// An 8.3 name made from a name ToDosName refuses: each character code page 437 or DOS names cannot
// hold becomes '_', the extension is the first 3 characters behind the last dot, the base is the rest
// without dots cut to 8. While isTaken says the name is in use, the base's end gives way to ~1, ~2
// and so on. Throws PackError when every such name is taken.
std::string DeriveDosName(std::string_view utf8Name,
                          const std::function<bool(const std::string&)>& isTaken);

}  // namespace sfx
