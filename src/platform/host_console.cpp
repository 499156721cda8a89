#include "platform/host_console.h"

#include <errno.h>
#include <signal.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "platform/host_cp437.h"

namespace sfx {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kFullCell = 0xDB;

// While a key is awaited the terminal is out of its usual mode; a signal that ends the process then
// must still put it back, so the saved settings live where a handler can reach them.
termios gSavedTerminal;
volatile sig_atomic_t gTerminalChanged = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

void RestoreTerminalAndDie(int signal) {
  if (gTerminalChanged) tcsetattr(kStandardInput, TCSANOW, &gSavedTerminal);
  // The handler was reset on entry (SA_RESETHAND), so the signal now takes its default course once
  // the handler returns and unblocks it.
  raise(signal);
}

// Read from the locale variables in their order of precedence rather than asked of the C library:
// a statically linked one may call every locale UTF-8, even when none is set.
bool IsUtf8Locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = getenv(variable);
    if (name == nullptr || name[0] == 0) continue;
    for (const char* at = name; *at != 0; ++at) {
      if (strncasecmp(at, "UTF-8", 5) == 0 || strncasecmp(at, "UTF8", 4) == 0) return true;
    }
    return false;
  }
  return false;
}

}  // namespace

HostConsole::HostConsole()
    : toTerminal_(isatty(kStandardOutput) == 1), showGlyphs_(toTerminal_ && IsUtf8Locale()) {}

HostConsole::~HostConsole() { Flush(); }

void HostConsole::Put(uint8_t byte) {
  if (!showGlyphs_ || byte < 0x80) {
    char plain = static_cast<char>(byte);
    Append(&plain, 1);
  } else {
    char glyph[3];
    Append(glyph, Cp437ToUtf8(byte, glyph));
  }
  // A person watching sees each line and each step of the progress bar as it happens.
  if (toTerminal_ && (byte == '\n' || byte == kBackspace || byte == kFullCell)) Flush();
}

void HostConsole::Append(const char* bytes, size_t count) {
  if (used_ + count > kBufferSize) Flush();
  for (size_t i = 0; i < count; ++i) buffer_[used_++] = bytes[i];
}

void HostConsole::Flush() {
  size_t written = 0;
  while (written < used_) {
    ssize_t result = write(kStandardOutput, buffer_ + written, used_ - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;  // nowhere to show it: the console output is lost, as on DOS
    written += static_cast<size_t>(result);
  }
  used_ = 0;
}

bool HostConsole::ReadKeyWithEcho(uint8_t& key) {
  Flush();
  bool got;
  if (isatty(kStandardInput) == 1) {
    got = ReadTerminalKey(key);
  } else {
    ssize_t result;
    do {
      result = read(kStandardInput, &key, 1);
    } while (result < 0 && errno == EINTR);
    got = result == 1;
  }
  if (got) Put(key);
  return got;
}

bool HostConsole::ReadTerminalKey(uint8_t& key) {
  if (tcgetattr(kStandardInput, &gSavedTerminal) != 0) return false;
  struct sigaction restoring = {};
  restoring.sa_handler = RestoreTerminalAndDie;
  restoring.sa_flags = SA_RESETHAND;
  sigemptyset(&restoring.sa_mask);
  // Only signals that would end the process anyway: an ignored or handled one keeps its course.
  struct sigaction previous[kEndingSignalCount];
  for (size_t i = 0; i < kEndingSignalCount; ++i) {
    sigaction(kEndingSignals[i], nullptr, &previous[i]);
    if (previous[i].sa_handler == SIG_DFL) sigaction(kEndingSignals[i], &restoring, nullptr);
  }

  // Keys one at a time without Enter, and no echo by the terminal: the echo is ours.
  termios keyMode = gSavedTerminal;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;
  gTerminalChanged = 1;
  tcsetattr(kStandardInput, TCSANOW, &keyMode);
  ssize_t result;
  do {
    result = read(kStandardInput, &key, 1);
  } while (result < 0 && errno == EINTR);
  tcsetattr(kStandardInput, TCSANOW, &gSavedTerminal);
  gTerminalChanged = 0;

  for (size_t i = 0; i < kEndingSignalCount; ++i) {
    sigaction(kEndingSignals[i], &previous[i], nullptr);
  }
  return result == 1;
}

}  // namespace sfx
