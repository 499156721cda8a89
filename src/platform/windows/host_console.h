// The console on Windows. On a console, text goes out through WriteConsoleW with the code page 437
// glyphs shown as themselves and control bytes as the Linux build shows them on a terminal; output
// redirected to a file or a pipe carries the bytes unchanged. Keys: one key press without Enter on a
// console, one byte of redirected input otherwise.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace sfx {

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // Buffered: the text reaches standard output at Flush, at the next key read, or when the buffer
  // fills; on a console also at every line end and every step of the progress bar.
  void Put(uint8_t byte);
  void Flush();
  // One key, echoed through Put. False at the end of the input or on an error.
  bool ReadKeyWithEcho(uint8_t& key);

 private:
  bool ReadConsoleKey(uint8_t& key);

  static constexpr size_t kBufferSize = 4096;
  HANDLE output_;
  HANDLE input_;
  bool toConsole_ = false;
  wchar_t text_[kBufferSize];  // on a console
  char bytes_[kBufferSize];    // redirected
  size_t used_ = 0;
};

}  // namespace sfx
