#include "e2e/command_runner.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/process.h"

namespace sfx::e2e {

std::vector<Outcome> CommandRunner::Run(const std::string&, const std::vector<Invocation>& runs) {
  std::vector<Outcome> outcomes(runs.size());
  std::atomic<size_t> next = 0;
  auto work = [&] {
    for (size_t i = next++; i < runs.size(); i = next++) {
      const Invocation& run = runs[i];
      const CommandLine command = Command(run);
      if (!command.failure.empty()) {
        outcomes[i].failure = command.failure;
        continue;
      }
      test::ProcessResult result =
          test::RunProcess(command.argv, run.folder, {run.keys, settings_.environment, settings_.timeoutSeconds});
      outcomes[i].console = result.out;
      outcomes[i].exitStatus = result.exitCode;
      if (result.timedOut) {
        outcomes[i].failure = "no end after " + std::to_string(settings_.timeoutSeconds) + " s";
      } else if (result.exitCode == 127 && !settings_.wrapper.empty()) {
        outcomes[i].failure = "could not start " + settings_.wrapper.front() + ": " + result.err;
      }
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < std::max(1, settings_.parallelRuns); ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return outcomes;
}

CommandRunner::CommandLine CommandRunner::Command(const Invocation& run) const {
  CommandLine command{settings_.wrapper, ""};
  command.argv.push_back(run.folder + "/" + run.program);
  command.argv.insert(command.argv.end(), run.arguments.begin(), run.arguments.end());
  return command;
}

std::string CommandRunner::HostPath(const std::string&, const std::string& rootedPath) const {
  std::string path = rootedPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string CommandRunner::PathAsSeen(const std::string&, const std::string& folder) const {
  if (settings_.drive.empty()) return folder;
  std::string path = settings_.drive + folder;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

}  // namespace sfx::e2e
