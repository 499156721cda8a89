#include "platform/windows/host_console.h"

#include "platform/cp437_table.h"
#include "platform/windows/host_interrupt.h"
#include "platform/windows/wide_text.h"

namespace sfx {

namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kFullCell = 0xDB;

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

// The control bytes the DOS screen acts on: bell, backspace, tab, line feed, carriage return. Every
// other one is shown as its glyph, so that an archive's comment cannot send escape sequences.
bool IsScreenControl(uint8_t byte) {
  return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

wchar_t ConsoleCharacter(uint8_t byte) {
  if (byte < 0x20 && !IsScreenControl(byte)) return static_cast<wchar_t>(kCp437ControlGlyphs[byte]);
  if (byte == 0x7F) return static_cast<wchar_t>(kCp437DeleteGlyph);
  return Cp437ToWide(byte);
}

}  // namespace

bool WaitsBeforeTheWindowCloses(DWORD processesOnTheConsole, bool hasWindow, bool inputIsConsole,
                                bool outputIsConsole) {
  return processesOnTheConsole == 1 && hasWindow && inputIsConsole && outputIsConsole;
}

HostConsole::HostConsole()
    : output_(GetStdHandle(STD_OUTPUT_HANDLE)), input_(GetStdHandle(STD_INPUT_HANDLE)),
      toConsole_(IsConsole(output_)) {
  KeepConsoleToFlush(this);
}

HostConsole::~HostConsole() {
  ForgetConsoleToFlush(this);
  Flush();
}

void HostConsole::Put(uint8_t byte) {
  AcquireSRWLockExclusive(&lock_);
  PutLocked(byte);
  ReleaseSRWLockExclusive(&lock_);
}

void HostConsole::PutProgress(uint8_t byte) {
  if (toConsole_) Put(byte);
}

void HostConsole::PutLocked(uint8_t byte) {
  if (used_ == kBufferSize) WriteOut();
  if (toConsole_) {
    text_[used_++] = ConsoleCharacter(byte);
  } else {
    bytes_[used_++] = static_cast<char>(byte);
  }
  // A person watching sees each line and each step of the progress bar as it happens.
  if (toConsole_ && (byte == '\n' || byte == kBackspace || byte == kFullCell)) WriteOut();
}

void HostConsole::Flush() {
  AcquireSRWLockExclusive(&lock_);
  WriteOut();
  ReleaseSRWLockExclusive(&lock_);
}

void HostConsole::FlushAtTheEnd() {
  // A write to a pipe that nobody reads may never return: then Ctrl-C still ends the program.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (TryAcquireSRWLockExclusive(&lock_)) {
      WriteOut();
      return;  // held until the process is gone
    }
    Sleep(10);
  }
}

void HostConsole::WriteOut() {
  size_t written = 0;
  while (written < used_) {
    DWORD done = 0;
    const DWORD count = static_cast<DWORD>(used_ - written);
    const BOOL ok = toConsole_ ? WriteConsoleW(output_, text_ + written, count, &done, nullptr)
                               : WriteFile(output_, bytes_ + written, count, &done, nullptr);
    if (!ok || done == 0) break;  // nowhere to show it: the console output is lost, as on DOS
    written += done;
  }
  used_ = 0;
}

bool HostConsole::ReadKeyWithEcho(uint8_t& key) {
  bool got;
  if (IsConsole(input_)) {
    got = ReadConsoleKey(key);
  } else {
    Flush();
    DWORD done = 0;
    got = ReadFile(input_, &key, 1, &done, nullptr) && done == 1;
  }
  if (got) Put(key);
  return got;
}

bool HostConsole::ReadConsoleKey(uint8_t& key) {
  DWORD saved;
  if (!GetConsoleMode(input_, &saved)) return false;
  // In key mode before the question shows, so that a key typed as soon as it is seen is taken
  // as it is, and Ctrl-C from that moment ends its line.
  KeepConsoleModeToRestore(input_, saved);
  // Keys one at a time without Enter, and no echo by the console: the echo is ours. Ctrl-C stays a
  // console event.
  SetConsoleMode(input_, (saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                             ENABLE_PROCESSED_INPUT);
  Flush();
  bool got = false;
  for (;;) {
    wchar_t character;
    DWORD done = 0;
    if (!ReadConsoleW(input_, &character, 1, &done, nullptr) || done != 1) break;
    // A key that code page 437 lacks is no answer; the program waits for the next one.
    if (WideToCp437(character, key)) {
      got = true;
      break;
    }
  }
  SetConsoleMode(input_, saved);
  ForgetConsoleModeToRestore();
  return got;
}

void HostConsole::HoldTheWindowOpen() {
  DWORD processes[2];
  const bool hasWindow = GetConsoleWindow() != nullptr;
  if (!WaitsBeforeTheWindowCloses(GetConsoleProcessList(processes, 2), hasWindow, IsConsole(input_), toConsole_)) {
    return;
  }
  for (const char* at = "Press any key to close this window."; *at != 0; ++at) Put(static_cast<uint8_t>(*at));
  uint8_t key;
  ReadConsoleKey(key);
}

}  // namespace sfx
