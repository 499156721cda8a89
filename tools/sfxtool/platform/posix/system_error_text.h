// The words for a system error number that the tool reports, as the C library on Linux gives them.
#pragma once

#include <string>

namespace sfx {

std::string SystemErrorText(int code);

}  // namespace sfx
