#include "quiet_console.h"

#include "sfx.h"

namespace sfx {
namespace {

constexpr const char* kExpanding = "Expanding ";
constexpr const char* kFinished = "Finished. \r\n";

}  // namespace

void QuietConsole::Put(uint8_t character, int text) {
  if (text == SFX_TEXT_COMMENT) return;
  const bool fromBar = text == SFX_TEXT_BAR;
  line_.push_back(static_cast<char>(character));
  fromBar_.push_back(fromBar);
  if (character != '\n' || fromBar) return;
  bool expanded = line_.starts_with(kExpanding) && line_.ends_with(kFinished);
  // A line with nothing on it ends an empty comment, whose header alone was read.
  bool empty = line_ == "\r\n" && !lineBegun_;
  if (expanded || empty) {
    line_.clear();
    fromBar_.clear();
  } else {
    Flush();
  }
  lineBegun_ = false;
}

void QuietConsole::BeforeKey() {
  if (!line_.empty()) lineBegun_ = true;
  Flush();
}

void QuietConsole::Flush() {
  for (size_t i = 0; i < line_.size(); ++i) {
    const uint8_t character = static_cast<uint8_t>(line_[i]);
    if (fromBar_[i]) {
      console_.ProgressBarOutput(character);
    } else {
      console_.CharacterOutput(character);
    }
  }
  line_.clear();
  fromBar_.clear();
}

}  // namespace sfx
