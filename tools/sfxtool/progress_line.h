// The one-line progress display on standard error: redrawn in place while long work goes on, and
// shown only when standard error is a terminal and -q was not given.
#pragma once

#include <cstdint>
#include <string>

namespace sfx {

class ProgressLine {
 public:
  // Shown when wanted and standard error is a terminal.
  explicit ProgressLine(bool wanted);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool Shown() const { return shown_; }
  // Replaces the line with text; nothing is written when the text has not changed.
  void Show(const std::string& text);
  // text and the share done of total as a percentage.
  void ShowShare(const std::string& text, uint64_t done, uint64_t total);
  // Removes the line, so that what follows starts on a clean line.
  void Clear();

 private:
  bool shown_;
  std::string current_;
};

}  // namespace sfx
