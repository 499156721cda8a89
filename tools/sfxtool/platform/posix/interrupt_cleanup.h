// Removing the temporary file of an output being written when SIGINT, SIGTERM or SIGHUP ends the
// program, so that an interrupted command leaves nothing behind. The process then ends by that same
// signal, so that the caller sees how it ended (a shell reports 128 + the signal's number).
//
// The handler may run on any thread while another is writing: what it reads is published through
// atomics, and a temporary it has taken is never reused. The worker threads leave these signals to
// the main thread (StartWorkerThread), so that a signal waits while the main thread holds it back
// between creating a temporary and keeping it.
#pragma once

#include <signal.h>

#include <string>

namespace sfx {

// Holds SIGINT, SIGTERM and SIGHUP pending in the calling thread while it lives.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// One temporary file that an ending signal removes while it is kept.
class RemovedOnInterrupt {
 public:
  RemovedOnInterrupt() = default;
  ~RemovedOnInterrupt() { Forget(); }
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

  // The file just created at path, open as descriptor. Call within EndingSignalsHeld. Only a path
  // that still names that same file is removed, so one renamed into place is not. A path too long
  // for the handler's buffer, or more temporaries at once than it has room for, are not kept.
  void Keep(const std::string& path, int descriptor);
  // Call once the file is renamed into place or removed.
  void Forget();

 private:
  int slot_ = -1;
};

}  // namespace sfx
