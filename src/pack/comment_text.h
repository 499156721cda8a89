// Comment text between the user's UTF-8 and the stored form the stub prints unchanged on a DOS
// console: code page 437 with CR LF line ends, and no NUL, which would cut the display short.
#pragma once

#include <string>
#include <string_view>

namespace sfx {

// A lone LF becomes CR LF; CR LF stays. Throws PackError for a NUL or a character code page 437
// cannot hold.
std::string EncodeCommentText(std::string_view utf8);

// The stored text as UTF-8 with CR LF turned into LF.
std::string DecodeCommentText(std::string_view stored);

}  // namespace sfx
