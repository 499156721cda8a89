#include "platform/posix/system_error_text.h"

#include <cstring>

namespace sfx {

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace sfx
