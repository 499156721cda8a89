// JSON values for the listings meant for scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sfx {

// A JSON string of text meant to be UTF-8, written as Python's json.dumps writes it with
// ensure_ascii=False: quotes, backslashes and control characters escaped. A byte that is not part
// of well-formed UTF-8 (a file name's, say) becomes \udcXX, as Python's surrogateescape reads it.
std::string JsonString(std::string_view text);

// JsonString of the text, or null.
std::string JsonStringOrNull(const std::optional<std::string>& text);

}  // namespace sfx
