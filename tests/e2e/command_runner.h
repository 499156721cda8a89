// A runner that starts each self-extracting file as a host process, through a wrapper command when
// one is given (none for the Linux stub; a Windows runner would give wine and its settings).
#pragma once

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace sfx::e2e {

class CommandRunner : public Runner {
 public:
  struct Settings {
    Platform platform = Platform::kLinux;
    std::string stub;
    std::vector<std::string> wrapper;      // put in front of the program's path
    std::vector<std::string> environment;  // NAME=VALUE for every run
    std::string drive;                     // the drive that holds the host's root (wine: "Z:"), if any
    std::string unavailable;               // why the runs are skipped, "" when they run
    int timeoutSeconds = 120;              // for each run
    int parallelRuns = 4;
  };

  explicit CommandRunner(Settings settings) : settings_(std::move(settings)) {}

  Platform platform() const override { return settings_.platform; }
  std::string stub() const override { return settings_.stub; }
  std::string unavailable() const override { return settings_.unavailable; }
  std::vector<Outcome> Run(const std::string& root, const std::vector<Invocation>& runs) override;
  // The runs see the host's own root.
  std::string HostPath(const std::string& root, const std::string& rootedPath) const override;
  std::string PathAsSeen(const std::string& root, const std::string& folder) const override;

 protected:
  struct CommandLine {
    std::vector<std::string> argv;
    std::string failure;  // why the run cannot be given as a command line, "" when it can
  };
  // The wrapper, the program's path, then its arguments.
  virtual CommandLine Command(const Invocation& run) const;
  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

}  // namespace sfx::e2e
