// Shows how much of the archive the walk has read, on the progress line: the walk reads each
// member's packed data once, so the bytes read measure the work done.
#pragma once

#include <string>

#include "forwarding_dos.h"
#include "progress_line.h"

namespace sfx {

class ReadProgressDos : public ForwardingDos {
 public:
  ReadProgressDos(Dos& inner, ProgressLine& line, std::string label, uint64_t archiveSize)
      : ForwardingDos(inner), line_(line), label_(std::move(label)), archiveSize_(archiveSize) {}

  DosResult Read(DosHandle handle, void* buffer, uint16_t count) override {
    DosResult result = ForwardingDos::Read(handle, buffer, count);
    if (!result.Failed()) {
      bytesRead_ += result.value;
      line_.ShowShare(label_, bytesRead_, archiveSize_);
    }
    return result;
  }

 private:
  ProgressLine& line_;
  std::string label_;
  uint64_t archiveSize_;
  uint64_t bytesRead_ = 0;
};

}  // namespace sfx
