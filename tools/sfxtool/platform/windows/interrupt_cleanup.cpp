#include "platform/windows/interrupt_cleanup.h"

#include <windows.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/tool_platform.h"

namespace sfx {
namespace {

constexpr DWORD kControlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

SRWLOCK gLock = SRWLOCK_INIT;
std::vector<std::wstring> gKept;  // guarded by gLock
bool gInstalled = false;          // guarded by gLock

BOOL WINAPI RemoveKeptAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Held until the process is gone: the program's threads cannot keep or forget a file meanwhile.
  AcquireSRWLockExclusive(&gLock);
  for (const std::wstring& name : gKept) DeleteFileW(name.c_str());
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  return TRUE;
}

// Called with gLock held, before the first temporary is kept and before the first worker starts.
// Once workers run, the system's own ending on Ctrl-C will not do: it stops them wherever they are
// and then runs the exit routines, which can wait for ever on a lock that a stopped worker held.
void InstallHandler() {
  if (gInstalled) return;
  gInstalled = true;
  SetConsoleCtrlHandler(RemoveKeptAndEnd, TRUE);
}

}  // namespace

InterruptCleanupHeld::InterruptCleanupHeld() { AcquireSRWLockExclusive(&gLock); }
InterruptCleanupHeld::~InterruptCleanupHeld() { ReleaseSRWLockExclusive(&gLock); }

void RemovedOnInterrupt::Keep(const std::wstring& name) {
  InstallHandler();
  gKept.push_back(name);
  name_ = name;
}

void RemovedOnInterrupt::Forget() {
  if (name_.empty()) return;
  InterruptCleanupHeld held;
  gKept.erase(std::find(gKept.begin(), gKept.end(), name_));
  name_.clear();
}

bool WorkerThreadsRun() { return true; }

// The console's events come on a thread of the system's own: a worker needs only the handler in
// place before it starts.
std::thread StartWorkerThread(std::function<void()> body) {
  {
    InterruptCleanupHeld held;
    InstallHandler();
  }
  return std::thread(std::move(body));
}

}  // namespace sfx
