// A runner for the DOS stub: one DOSBox start, without a window, runs every case of the batch from a
// generated batch file on a drive C: that is the batch's folder. Each case runs in its own folder
// with standard input from a file and standard output to a file; IF ERRORLEVEL lines write the exit
// status to a file.
#pragma once

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace sfx::e2e {

class DosboxRunner : public Runner {
 public:
  explicit DosboxRunner(std::string stub) : stub_(std::move(stub)) {}

  Platform platform() const override { return Platform::kDos; }
  std::string stub() const override { return stub_; }
  std::string unavailable() const override;
  std::vector<Outcome> Run(const std::string& root, const std::vector<Invocation>& runs) override;
  // The runs see `root` as drive C:.
  std::string HostPath(const std::string& root, const std::string& rootedPath) const override;

 private:
  std::string stub_;
};

}  // namespace sfx::e2e
