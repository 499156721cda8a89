#include "platform/windows/host_interrupt.h"

#include "platform/windows/host_console.h"

namespace sfx {

namespace {

constexpr DWORD kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

SRWLOCK gLock = SRWLOCK_INIT;
HANDLE gPartialFile = INVALID_HANDLE_VALUE;
HANDLE gConsoleInput = INVALID_HANDLE_VALUE;
DWORD gSavedInputMode = 0;
HostConsole* gConsole = nullptr;
bool gInstalled = false;

BOOL WINAPI EndOnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Held until the process is gone: the program's thread cannot register another file meanwhile.
  AcquireSRWLockExclusive(&gLock);
  if (gPartialFile != INVALID_HANDLE_VALUE) MarkForDeletion(gPartialFile);
  if (gConsoleInput != INVALID_HANDLE_VALUE) SetConsoleMode(gConsoleInput, gSavedInputMode);
  if (gConsole != nullptr) gConsole->FlushAtTheEnd();
  if (gConsoleInput != INVALID_HANDLE_VALUE) {
    // The question's line is ended, so that the prompt of the shell starts on a line of its own.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    DWORD written;
    if (GetConsoleMode(output, &mode)) WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  }
  // The marked file goes when the system closes its handle.
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  return TRUE;
}

}  // namespace

void InstallInterruptHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}

InterruptBlock::InterruptBlock() { AcquireSRWLockExclusive(&gLock); }
InterruptBlock::~InterruptBlock() { ReleaseSRWLockExclusive(&gLock); }

void KeepPartialOutput(HANDLE file) { gPartialFile = file; }

void ForgetPartialOutput(HANDLE file) {
  if (file == gPartialFile) gPartialFile = INVALID_HANDLE_VALUE;
}

void KeepConsoleModeToRestore(HANDLE input, DWORD mode) {
  InterruptBlock block;
  gConsoleInput = input;
  gSavedInputMode = mode;
}

void ForgetConsoleModeToRestore() {
  InterruptBlock block;
  gConsoleInput = INVALID_HANDLE_VALUE;
}

void KeepConsoleToFlush(HostConsole* console) {
  InterruptBlock block;
  gConsole = console;
}

void ForgetConsoleToFlush(HostConsole* console) {
  InterruptBlock block;
  if (console == gConsole) gConsole = nullptr;
}

bool MarkForDeletion(HANDLE file) {
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace sfx
