// What extract -q leaves of the walk's messages: the overwrite question and every failure, without
// the comments, the "Expanding" lines of members that were "Finished. " and their bars.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forwarding_dos.h"

namespace sfx {

// The comments are told by the reads that bring them: the walk's first handle on its own file
// reads the extended records once the members are counted, and the reads that follow a comment
// record's header bring that comment's text, which the walk prints and ends with CR LF. Lines are
// held until they end, so that a member's line is judged whole.
class QuietWalkDos : public ForwardingDos {
 public:
  using ForwardingDos::ForwardingDos;
  ~QuietWalkDos() override;

  void CharacterOutput(uint8_t character) override;
  void ProgressBarOutput(uint8_t character) override;
  bool KeyboardInputWithEcho(uint8_t& key) override;
  DosResult Open(const char* path, uint8_t accessMode) override;
  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override;

  // Hands on a line the walk left unended.
  void Flush();

 private:
  void Hold(uint8_t character, bool fromBar);
  void PassOn();

  DosHandle recordHandle_ = kNoHandle;
  uint32_t commentLeft_ = 0;  // bytes of the comment whose header was read last, still to come
  bool commentText_ = false;  // what is printed now is a comment's text
  std::string line_;
  std::vector<bool> fromBar_;  // per byte of line_: it is the bar's, handed on as the bar's
  bool lineBegun_ = false;  // part of the line was handed on before a question's answer
};

}  // namespace sfx
