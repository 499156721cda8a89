#include "platform/posix/interrupt_cleanup.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/tool_platform.h"

namespace sfx {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

enum SlotState : int { kFree, kFilling, kKept, kTakenByHandler };

// What the handler reads: the path is written only while the slot is kFilling, and a slot the
// handler has taken stays taken, so that it never reads a path being rewritten.
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
  dev_t device;
  ino_t inode;
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

// Room for more than the one output a command writes at a time.
Slot gSlots[4];

void RemoveKeptAndEnd(int signal) {
  for (Slot& slot : gSlots) {
    int expected = kKept;
    if (!slot.state.compare_exchange_strong(expected, kTakenByHandler, std::memory_order_acquire)) continue;
    struct stat named;
    if (lstat(slot.path, &named) == 0 && named.st_dev == slot.device && named.st_ino == slot.inode) {
      unlink(slot.path);
    }
  }
  // The handler was reset on entry (SA_RESETHAND) and the signal is blocked while it runs: once it
  // returns, the raised signal takes its default course and ends the process.
  raise(signal);
}

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// Only where a signal would end the process: one that is ignored (nohup, a background job) or
// handled by whoever started the tool keeps its course.
void InstallHandlers() {
  struct sigaction ending = {};
  ending.sa_handler = RemoveKeptAndEnd;
  ending.sa_flags = SA_RESETHAND;
  ending.sa_mask = EndingSignalSet();
  for (int signal : kEndingSignals) {
    struct sigaction previous;
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_DFL) sigaction(signal, &ending, nullptr);
  }
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t set = EndingSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void RemovedOnInterrupt::Keep(const std::string& path, int descriptor) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  struct stat created;
  if (path.size() >= PATH_MAX || fstat(descriptor, &created) != 0) return;
  for (int index = 0; index < static_cast<int>(std::size(gSlots)); ++index) {
    Slot& slot = gSlots[index];
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.device = created.st_dev;
    slot.inode = created.st_ino;
    slot.state.store(kKept, std::memory_order_release);
    slot_ = index;
    return;
  }
}

void RemovedOnInterrupt::Forget() {
  if (slot_ < 0) return;
  // Fails only when the handler has taken the slot; the process is then ending.
  int expected = kKept;
  gSlots[slot_].state.compare_exchange_strong(expected, kFree, std::memory_order_release);
  slot_ = -1;
}

std::thread StartWorkerThread(std::function<void()> body) {
  // The new thread starts with the mask of the one that makes it.
  EndingSignalsHeld held;
  return std::thread(std::move(body));
}

}  // namespace sfx
