// The console on the host: standard output with code page 437 glyphs on a UTF-8 terminal, UTF-8 text
// with LF line ends when standard output is a file or a pipe, and single key presses from standard
// input.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>

namespace sfx {

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // Buffered: the bytes reach standard output at Flush, at the next key read, when the buffer fills,
  // or when a signal ends the program; on a terminal also at every line end and every step of the
  // progress bar. Not on a terminal, the text is written as UTF-8 (control bytes as the glyphs a
  // terminal shows for them) and CR LF as LF, so that a log or a pipe holds readable lines.
  void Put(uint8_t byte);
  // A byte of the progress bar: shown on a terminal only.
  void PutProgress(uint8_t byte);
  void Flush();
  // One key from standard input, echoed through Put. On a terminal the key counts as soon as it is
  // pressed. False at the end of the input or on an error.
  bool ReadKeyWithEcho(uint8_t& key);

 private:
  void Append(const char* bytes, size_t count);
  bool ReadTerminalKey(uint8_t& key);

  static constexpr size_t kBufferSize = 4096;
  char buffer_[kBufferSize];
  // Read by the signal handler, which writes out what the buffer holds: stored only once the bytes
  // it counts are in place.
  volatile sig_atomic_t used_ = 0;
  bool toTerminal_ = false;
  bool showGlyphs_ = false;  // standard output is a terminal that takes UTF-8
  bool lastWasCarriageReturn_ = false;
};

}  // namespace sfx
