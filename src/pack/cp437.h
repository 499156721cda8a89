// Code page 437, the character set of the DOS console that shows names and comments, against
// Unicode. The lower half is ASCII with its control characters kept as controls, since text carries
// tabs and line ends there; the upper half is the code page's letters, symbols and box drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sfx {

char32_t Cp437ToUnicode(uint8_t byte);
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

std::string Cp437ToUtf8(std::string_view bytes);

// Throws PackError on malformed UTF-8 and on a character that code page 437 cannot hold, naming it.
std::string Utf8ToCp437(std::string_view utf8);

// As Utf8ToCp437, with replacement standing for each character code page 437 cannot hold and for
// each byte of malformed UTF-8.
std::string Utf8ToCp437Replacing(std::string_view utf8, char replacement);

// "U+20AC (€)", the way errors name a character.
std::string DescribeCodePoint(char32_t codePoint);

}  // namespace sfx
