// The DOS layer under which the stub's walk checks an archive instead of extracting it: the archive
// is read through the host, every output file is a sink that counts what is written to it, and no
// file exists, so nothing is asked and nothing on disk changes. The walk's expansion, CRC check and
// deletion of a failed output are the stub's own; this layer records their outcome per member.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forwarding_dos.h"

namespace sfx {

struct CheckedMember {
  std::string name;          // the name the walk created its output under, code page 437
  uint64_t bytesWritten = 0;
  bool failed = false;       // the walk deleted the output: expansion or CRC check failed
  std::string reason;        // the walk's message for a failure, code page 437
};

class CheckingDos : public ForwardingDos {
 public:
  using ForwardingDos::ForwardingDos;

  // The members whose output the walk created, in its order.
  std::vector<CheckedMember> Members() const;

  void CharacterOutput(uint8_t character) override;
  // The bar goes into the screen line like any other output: the message is written over it.
  void ProgressBarOutput(uint8_t character) override { CharacterOutput(character); }
  bool KeyboardInputWithEcho(uint8_t& key) override { return false; }
  DosResult FindFirst(const char* path, uint16_t attributes) override;
  DosResult Create(const char* path, uint16_t attributes) override;
  DosResult Close(DosHandle handle) override;
  DosResult Write(DosHandle handle, const void* buffer, uint16_t count) override;
  DosResult Delete(const char* path) override;
  // Close, then Delete when discarded: the sink records a failed member at its delete.
  DosResult CloseOutput(DosHandle handle, const char* path, bool keep) override {
    return Dos::CloseOutput(handle, path, keep);
  }
  DosResult SetFileDateTime(DosHandle handle, uint16_t date, uint16_t time) override;

 private:
  // The console as a screen line: backspaces move back and later text overwrites, so that the
  // progress bar leaves only the message written over it.
  std::string line_;
  size_t cursor_ = 0;
  std::string lastLine_;
  std::vector<CheckedMember> members_;
  bool outputOpen_ = false;
};

}  // namespace sfx
