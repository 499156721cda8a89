#include "platform/linux/host_interrupt.h"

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
bool gInstalled = false;

void EndOnSignal(int signal) {
  if (gPartialDescriptor >= 0) {
    // Only the file this run created: the path might have been replaced since.
    struct stat open;
    struct stat named;
    if (fstat(gPartialDescriptor, &open) == 0 && lstat(gPartialPath, &named) == 0 &&
        open.st_dev == named.st_dev && open.st_ino == named.st_ino) {
      unlink(gPartialPath);
    }
  }
  if (gTerminalChanged) {
    tcsetattr(kStandardInput, TCSANOW, &gSavedTerminal);
    if (gEndLine) {
      [[maybe_unused]] ssize_t shown = write(kStandardOutput, "\r\n", 2);  // lost if it cannot be shown
    }
  }
  // The handler was reset on entry (SA_RESETHAND): once it returns and the signal is unblocked, the
  // signal takes its default course and ends the process.
  raise(signal);
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void InstallInterruptHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  struct sigaction ending = {};
  ending.sa_handler = EndOnSignal;
  ending.sa_flags = SA_RESETHAND;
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

}  // namespace sfx
