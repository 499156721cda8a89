// How the end-to-end cases reach a build: a runner starts the self-extracting files of a batch of
// cases, each in a folder of its own, and reports what each run printed and its exit status.
// Preparing the folders and reading what the runs left behind is the batch's work (case_batch.h).
#pragma once

#include <string>
#include <vector>

#include "e2e/platform_differences.h"

namespace sfx::e2e {

struct Invocation {
  std::string folder;   // host path of the case's folder, the run's current directory
  std::string program;  // the self-extracting file's name in that folder
  std::vector<std::string> arguments;
  std::string keys;  // standard input
};

struct Outcome {
  std::string console;  // standard output
  int exitStatus = -1;
  std::string failure;  // why nothing is known of the run, when it could not be made
};

class Runner {
 public:
  virtual ~Runner() = default;
  virtual Platform platform() const = 0;
  // The stub the self-extracting files start with.
  virtual std::string stub() const = 0;
  // Why this runner's cases are skipped ("" when they run).
  virtual std::string unavailable() const = 0;
  // Runs every invocation; `root` holds all their folders and is the drive the runs may see.
  virtual std::vector<Outcome> Run(const std::string& root, const std::vector<Invocation>& runs) = 0;
  // Where a rooted path of the runs (\NAME) is on the host.
  virtual std::string HostPath(const std::string& root, const std::string& rootedPath) const = 0;
  // The full path, with its drive where there are drives, by which the runs reach a host folder.
  virtual std::string PathAsSeen(const std::string& root, const std::string& folder) const = 0;
};

}  // namespace sfx::e2e
