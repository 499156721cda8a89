// The console on Windows. On a console, text goes out through WriteConsoleW with the code page 437
// glyphs shown as themselves and control bytes as the Linux build shows them on a terminal; output
// redirected to a file or a pipe carries the bytes unchanged (code page 437, CR LF), without the
// progress bar. Keys: one key press without Enter on a console, one byte of redirected input
// otherwise.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace sfx {

// Whether the program, ending, waits for a key so that its console window can still be read: only
// when the console was made for it alone (it was started from Explorer, and the window closes as
// soon as it ends) and both its input and its output are that console. A console without a window (a
// program started with CREATE_NO_WINDOW) has nobody to press a key.
bool WaitsBeforeTheWindowCloses(DWORD processesOnTheConsole, bool hasWindow, bool inputIsConsole,
                                bool outputIsConsole);

class HostConsole {
 public:
  HostConsole();
  ~HostConsole();
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  // Buffered: the text reaches standard output at Flush, at the next key read, when the buffer fills,
  // or when Ctrl-C ends the program; on a console also at every line end and every step of the
  // progress bar.
  void Put(uint8_t byte);
  // A byte of the progress bar: shown on a console only.
  void PutProgress(uint8_t byte);
  void Flush();
  // Called by the console event handler on its own thread: writes out what is buffered, unless the
  // program's thread is stuck in a write of its own. The console takes no more text afterwards.
  void FlushAtTheEnd();
  // One key, echoed through Put. False at the end of the input or on an error.
  bool ReadKeyWithEcho(uint8_t& key);
  // "Press any key to close this window." and one key, when WaitsBeforeTheWindowCloses says so.
  void HoldTheWindowOpen();

 private:
  void PutLocked(uint8_t byte);
  void WriteOut();
  bool ReadConsoleKey(uint8_t& key);

  static constexpr size_t kBufferSize = 4096;
  HANDLE output_;
  HANDLE input_;
  bool toConsole_ = false;
  SRWLOCK lock_ = SRWLOCK_INIT;  // the buffer, between the program's thread and the event handler's
  wchar_t text_[kBufferSize];  // on a console
  char bytes_[kBufferSize];    // redirected
  size_t used_ = 0;
};

}  // namespace sfx
