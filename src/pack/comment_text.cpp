/*
 * Converts comments in both directions, handling line ends on the code page 437 bytes.
 */
#include "pack/comment_text.h"

#include "pack/cp437.h"
#include "pack/pack_error.h"

namespace sfx {

std::string EncodeCommentText(std::string_view utf8) {
  std::string bytes = Utf8ToCp437(utf8);
  if (bytes.find('\0') != std::string::npos) {
    throw PackError("a comment cannot hold a NUL character");
  }
  std::string stored;
  stored.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Looks back in the input, so CR LF gains no second CR; an LF at the very start has nothing
    // before it and gets one.
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) stored += '\r';
    stored += bytes[i];
  }
  return stored;
}

std::string DecodeCommentText(std::string_view stored) {
  std::string text;
  text.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    // A CR without an LF behind it is kept.
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
    text += stored[i];
  }
  return Cp437ToUtf8(text);
}

}  // namespace sfx
