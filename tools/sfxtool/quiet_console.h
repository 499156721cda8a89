// What extract -q leaves of the walk's console: the overwrite question and every failure, without
// the comments, the "Expanding" lines of members that were "Finished. " and their bars. Lines are
// held until they end, so that a member's line is judged whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace sfx {

class QuietConsole {
 public:
  explicit QuietConsole(Dos& console) : console_(console) {}
  ~QuietConsole() { Flush(); }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;

  // A byte of the walk's console, with what it is part of (enum sfx_text).
  void Put(uint8_t character, int text);
  // A question is about to be answered: its line so far is shown.
  void BeforeKey();
  // Hands on a line the walk left unended.
  void Flush();

 private:
  Dos& console_;
  std::string line_;
  std::vector<bool> fromBar_;  // per byte of line_: it is the bar's, handed on as the bar's
  bool lineBegun_ = false;  // part of the line was handed on before a question's answer
};

}  // namespace sfx
