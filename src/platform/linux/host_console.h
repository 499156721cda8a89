// The console on the host: standard output with code page 437 glyphs on a UTF-8 terminal, and single
// key presses from standard input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sfx {

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // Buffered: the bytes reach standard output at Flush, at the next key read, or when the buffer fills;
  // on a terminal also at every line end and every step of the progress bar.
  void Put(uint8_t byte);
  void Flush();
  // One key from standard input, echoed through Put. On a terminal the key counts as soon as it is
  // pressed. False at the end of the input or on an error.
  bool ReadKeyWithEcho(uint8_t& key);

 private:
  void Append(const char* bytes, size_t count);
  bool ReadTerminalKey(uint8_t& key);

  static constexpr size_t kBufferSize = 4096;
  char buffer_[kBufferSize];
  size_t used_ = 0;
  bool toTerminal_ = false;
  bool showGlyphs_ = false;  // standard output is a terminal that takes UTF-8
};

}  // namespace sfx
