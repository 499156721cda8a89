// What a signal that ends the program must still undo on the host: the new file of the member being
// expanded is deleted (a file it was to replace is written beside, so that one stays as it was), so
// that no partial file is left behind, a terminal taken out of its usual mode for a key read is put
// back, and the console output still buffered is written out. The process then ends by the same
// signal, so that the caller sees how it ended (a shell reports 128 + the signal number, 130 for
// SIGINT).
#pragma once

#include <signal.h>
#include <termios.h>


namespace sfx {

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT where they would end the process; an
// ignored or otherwise handled signal keeps its course. Only the first call acts.
void InstallInterruptHandlers();

// Keeps SIGINT, SIGTERM, SIGHUP and SIGQUIT pending while it lives, so that a file is never half
// registered when the handler runs.
class InterruptBlock {
 public:
  InterruptBlock();
  ~InterruptBlock();
  InterruptBlock(const InterruptBlock&) = delete;
  InterruptBlock& operator=(const InterruptBlock&) = delete;

 private:
  sigset_t previous_;
};

// The file just created for writing, open as descriptor: deleted if a signal ends the program before
// ForgetPartialOutput. Only a path that still names that same file is deleted. Call inside an
// InterruptBlock. A path too long for the handler's buffer is not kept.
void KeepPartialOutput(const char* path, int descriptor);
void ForgetPartialOutput(int descriptor);

// The terminal settings to put back, kept while the terminal is in key mode. endLine: standard output
// is a terminal too, left in the middle of the question's line, which is ended (CR LF) so that what
// the shell shows next starts on a line of its own.
void KeepTerminalToRestore(const termios& saved, bool endLine);
void ForgetTerminalToRestore();

// The console's buffer and the count of bytes in it, written out (with write(2) alone) before the
// process ends by a signal. One console at a time; Forget takes the buffer that Keep was given.
void KeepConsoleOutput(const char* buffer, const volatile sig_atomic_t* count);
void ForgetConsoleOutput(const char* buffer);

// Around the console's own writes: a signal that comes meanwhile is held, since the handler cannot
// know how much of the buffer the write took, and would show it twice. EndConsoleWrite ends the
// program by a held signal, once the buffer holds only what is still to be written; while one is
// held, EndingSignalHeld is true and the console stops writing.
void BeginConsoleWrite();
bool EndingSignalHeld();
void EndConsoleWrite();

}  // namespace sfx
