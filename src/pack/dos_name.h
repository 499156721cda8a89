// The 8.3 names that members and self-extracting files go by under DOS.
#pragma once

#include <string>
#include <string_view>

namespace sfx {

// The stored form of a UTF-8 name: code page 437, ASCII letters upper-cased. Throws PackError when
// the name does not fit 8.3 (1 to 8 characters, optionally a dot and 1 to 3 more) or holds a
// character DOS does not allow in names.
std::string ToDosName(std::string_view utf8Name);

}  // namespace sfx
