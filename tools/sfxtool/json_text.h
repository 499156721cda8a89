// JSON values for the listings meant for scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sfx {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view utf8);

// JsonString of the text, or null.
std::string JsonStringOrNull(const std::optional<std::string>& utf8);

}  // namespace sfx
