#include "platform/linux/host_interrupt.h"

#include <errno.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace sfx {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the handler: plain storage, written only while the signals are blocked.
char gPartialPath[PATH_MAX];
int gPartialDescriptor = -1;
termios gSavedTerminal;
volatile sig_atomic_t gTerminalChanged = 0;
volatile sig_atomic_t gEndLine = 0;
const char* gConsoleBuffer = nullptr;
const volatile sig_atomic_t* gConsoleCount = nullptr;
volatile sig_atomic_t gConsoleWriting = 0;
volatile sig_atomic_t gHeldSignal = 0;
bool gInstalled = false;

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

void WriteAll(const char* bytes, size_t count) {
  while (count > 0) {
    ssize_t result = write(kStandardOutput, bytes, count);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return;  // nowhere to show it
    bytes += result;
    count -= static_cast<size_t>(result);
  }
}

void OnEndingSignal(int signal);

// Async-signal-safe throughout: the handler runs it, and so does EndConsoleWrite for a held signal.
[[noreturn]] void EndBy(int signal) {
  const sigset_t ending = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  if (gPartialDescriptor >= 0) {
    // Only the file this run created: the path might have been replaced since.
    struct stat open;
    struct stat named;
    if (fstat(gPartialDescriptor, &open) == 0 && lstat(gPartialPath, &named) == 0 &&
        open.st_dev == named.st_dev && open.st_ino == named.st_ino) {
      unlink(gPartialPath);
    }
  }
  if (gTerminalChanged) tcsetattr(kStandardInput, TCSANOW, &gSavedTerminal);
  // The writes below may wait on a pipe that nobody reads: from here a second signal ends the
  // process at once, and the one being handled does so once they are done.
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  for (int each : kEndingSignals) {
    struct sigaction current;
    sigaction(each, nullptr, &current);
    if (current.sa_handler == OnEndingSignal) sigaction(each, &byDefault, nullptr);
  }
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  if (gConsoleBuffer != nullptr) {
    const auto count = static_cast<size_t>(*gConsoleCount);
    __atomic_signal_fence(__ATOMIC_ACQUIRE);
    WriteAll(gConsoleBuffer, count);
  }
  // The question's line is ended, so that what the shell shows next starts on a line of its own.
  if (gTerminalChanged && gEndLine) WriteAll("\r\n", 2);
  raise(signal);
  _exit(128 + signal);  // not reached: the signal takes its default course
}

void OnEndingSignal(int signal) {
  if (gConsoleWriting) {
    gHeldSignal = signal;
    return;
  }
  EndBy(signal);
}

}  // namespace

void InstallInterruptHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  struct sigaction ending = {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_mask = EndingSignalSet();
  for (int signal : kEndingSignals) {
    struct sigaction previous;
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_DFL) sigaction(signal, &ending, nullptr);
  }
}

InterruptBlock::InterruptBlock() {
  sigset_t set = EndingSignalSet();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptBlock::~InterruptBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void KeepPartialOutput(const char* path, int descriptor) {
  const size_t length = std::strlen(path);
  if (length >= sizeof gPartialPath) return;
  std::memcpy(gPartialPath, path, length + 1);
  gPartialDescriptor = descriptor;
}

void ForgetPartialOutput(int descriptor) {
  if (descriptor == gPartialDescriptor) gPartialDescriptor = -1;
}

void KeepTerminalToRestore(const termios& saved, bool endLine) {
  InterruptBlock block;
  gSavedTerminal = saved;
  gEndLine = endLine;
  gTerminalChanged = 1;
}

void ForgetTerminalToRestore() { gTerminalChanged = 0; }

void KeepConsoleOutput(const char* buffer, const volatile sig_atomic_t* count) {
  InterruptBlock block;
  gConsoleBuffer = buffer;
  gConsoleCount = count;
}

void ForgetConsoleOutput(const char* buffer) {
  InterruptBlock block;
  if (buffer == gConsoleBuffer) gConsoleBuffer = nullptr;
}

void BeginConsoleWrite() { gConsoleWriting = 1; }

bool EndingSignalHeld() { return gHeldSignal != 0; }

void EndConsoleWrite() {
  gConsoleWriting = 0;
  if (gHeldSignal != 0) EndBy(gHeldSignal);
}

}  // namespace sfx
