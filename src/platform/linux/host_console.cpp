#include "platform/linux/host_console.h"

#include <errno.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/host_cp437.h"
#include "platform/linux/host_interrupt.h"

namespace sfx {

namespace {

constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kFullCell = 0xDB;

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
    : toTerminal_(isatty(kStandardOutput) == 1), showGlyphs_(toTerminal_ && IsUtf8Locale()) {
  KeepConsoleOutput(buffer_, &used_);
}

HostConsole::~HostConsole() {
  Flush();
  ForgetConsoleOutput(buffer_);
}

namespace {

// The control bytes the DOS screen acts on: bell, backspace, tab, line feed, carriage return. Every
// other one it shows as a glyph, and so does a terminal here: an archive's comment must not be able
// to send escape sequences to the user's terminal.
bool IsScreenControl(uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

}  // namespace

void HostConsole::Put(uint8_t byte) {
  const bool control = (byte < 0x20 || byte == 0x7F) && !IsScreenControl(byte);
  char glyph[3];
  if (!toTerminal_) {
    // The line end of the host: the CR just buffered becomes the LF.
    const size_t used = static_cast<size_t>(used_);
    if (byte == '\n' && lastWasCarriageReturn_ && used > 0 && buffer_[used - 1] == '\r') {
      buffer_[used - 1] = '\n';
      lastWasCarriageReturn_ = false;
      return;
    }
    lastWasCarriageReturn_ = byte == '\r';
    Append(glyph, control ? Cp437ControlGlyphToUtf8(byte, glyph) : Cp437ToUtf8(byte, glyph));
    return;
  }
  if (control) {
    if (showGlyphs_) {
      Append(glyph, Cp437ControlGlyphToUtf8(byte, glyph));
    } else {
      Append("?", 1);
    }
  } else if (!showGlyphs_ || byte < 0x80) {
    char plain = static_cast<char>(byte);
    Append(&plain, 1);
  } else {
    Append(glyph, Cp437ToUtf8(byte, glyph));
  }
  // A person watching sees each line and each step of the progress bar as it happens.
  if (byte == '\n' || byte == kBackspace || byte == kFullCell) Flush();
}

void HostConsole::PutProgress(uint8_t byte) {
  if (toTerminal_) Put(byte);
}

void HostConsole::Append(const char* bytes, size_t count) {
  size_t used = static_cast<size_t>(used_);
  if (used + count > kBufferSize) {
    Flush();
    used = 0;
  }
  for (size_t i = 0; i < count; ++i) buffer_[used++] = bytes[i];
  __atomic_signal_fence(__ATOMIC_RELEASE);
  used_ = static_cast<sig_atomic_t>(used);
}

void HostConsole::Flush() {
  BeginConsoleWrite();
  const size_t used = static_cast<size_t>(used_);
  size_t written = 0;
  while (written < used && !EndingSignalHeld()) {
    ssize_t result = write(kStandardOutput, buffer_ + written, used - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      written = used;  // nowhere to show it: the console output is lost, as on DOS
      break;
    }
    written += static_cast<size_t>(result);
  }
  // Only what no write took is left for the ending to write.
  std::memmove(buffer_, buffer_ + written, used - written);
  __atomic_signal_fence(__ATOMIC_RELEASE);
  used_ = static_cast<sig_atomic_t>(used - written);
  EndConsoleWrite();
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
  termios saved;
  if (tcgetattr(kStandardInput, &saved) != 0) return false;
  // A signal that ends the program while the terminal is in key mode must still put it back.
  InstallInterruptHandlers();
  KeepTerminalToRestore(saved, toTerminal_);

  // Keys one at a time without Enter, and no echo by the terminal: the echo is ours.
  termios keyMode = saved;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;
  tcsetattr(kStandardInput, TCSANOW, &keyMode);
  ssize_t result;
  do {
    result = read(kStandardInput, &key, 1);
  } while (result < 0 && errno == EINTR);
  tcsetattr(kStandardInput, TCSANOW, &saved);
  ForgetTerminalToRestore();
  return result == 1;
}

}  // namespace sfx
