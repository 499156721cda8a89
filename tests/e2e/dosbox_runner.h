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
  // dosVersion ("2 11") makes DOSBox report that DOS version to the runs; "" keeps its own (5.0).
  DosboxRunner(Platform platform, std::string stub, std::string dosVersion = "")
      : platform_(platform), stub_(std::move(stub)), dosVersion_(std::move(dosVersion)) {}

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
  std::string dosVersion_;
};

}  // namespace sfx::e2e
