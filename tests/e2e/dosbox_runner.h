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
  struct Machine {
    std::string dosVersion;  // "2 11": the DOS version DOSBox reports to the runs; "" keeps its own (5.0)
    std::string cpuType;     // "386": the processor DOSBox emulates; "" keeps the configuration's
  };

  DosboxRunner(Platform platform, std::string stub, Machine machine = {})
      : platform_(platform), stub_(std::move(stub)), machine_(std::move(machine)) {}

  Platform platform() const override { return platform_; }
  std::string stub() const override { return stub_; }
  std::string unavailable() const override;
  std::vector<Outcome> Run(const std::string& root, const std::vector<Invocation>& runs) override;
  // The runs see `root` as drive C:.
  std::string HostPath(const std::string& root, const std::string& rootedPath) const override;
  std::string PathAsSeen(const std::string& root, const std::string& folder) const override;

 private:
  Platform platform_;
  std::string stub_;
  Machine machine_;
};

}  // namespace sfx::e2e
