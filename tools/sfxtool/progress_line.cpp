#include "progress_line.h"

#include <cstdio>

#include "platform/tool_platform.h"

namespace sfx {

ProgressLine::ProgressLine(bool wanted) : shown_(wanted && PrepareStandardErrorForProgress()) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(const std::string& text) {
  if (!shown_ || text == current_) return;
  current_ = text;
  // Carriage return, the text, and erase to the end of the line left by a longer text.
  std::fprintf(stderr, "\r%s\x1b[K", text.c_str());
  std::fflush(stderr);
}

void ProgressLine::ShowShare(const std::string& text, uint64_t done, uint64_t total) {
  uint64_t percent = total == 0 ? 100 : (done >= total ? 100 : done * 100 / total);
  Show(text + " " + std::to_string(percent) + "%");
}

void ProgressLine::Clear() {
  if (!shown_ || current_.empty()) return;
  current_.clear();
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
}

}  // namespace sfx
