// Removing the temporary file of an output being written when Ctrl-C, Ctrl-Break or closing the
// console ends the program, so that an interrupted command leaves nothing behind. The process then
// ends with STATUS_CONTROL_C_EXIT, as Windows ends a program on Ctrl-C, but at once, without the
// exit routines (once worker threads run, they could wait on a lock a stopped worker held).
//
// The system runs the handler on a thread of its own; a lock keeps it from seeing a temporary half
// kept, and it holds the lock until the process is gone.
#pragma once

#include <string>

namespace sfx {

// Keeps the handler waiting while it lives: hold it from creating a temporary until it is kept.
class InterruptCleanupHeld {
 public:
  InterruptCleanupHeld();
  ~InterruptCleanupHeld();
  InterruptCleanupHeld(const InterruptCleanupHeld&) = delete;
  InterruptCleanupHeld& operator=(const InterruptCleanupHeld&) = delete;
};

// One temporary file that the handler deletes while it is kept. The file must be open with
// FILE_SHARE_DELETE, so that it can be deleted while it is written; it goes when the process's
// handles close.
class RemovedOnInterrupt {
 public:
  RemovedOnInterrupt() = default;
  ~RemovedOnInterrupt() { Forget(); }
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

  // Call within InterruptCleanupHeld.
  void Keep(const std::wstring& name);
  // Call once the file is renamed into place or removed.
  void Forget();

 private:
  std::wstring name_;  // empty while nothing is kept
};

}  // namespace sfx
