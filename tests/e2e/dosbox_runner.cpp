#include "e2e/dosbox_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "e2e/dos_batch.h"
#include "support/process.h"

namespace sfx::e2e {

namespace {

namespace fs = std::filesystem;

// One DOSBox start for the whole batch; far more than the batch needs, so that only a hung DOSBox
// meets it.
constexpr int kTimeoutSeconds = 300;

}  // namespace

std::string DosboxRunner::unavailable() const {
  if (access(stub_.c_str(), R_OK) != 0) return stub_ + " is not built, so the DOS runs are skipped";
  return "";
}

std::vector<Outcome> DosboxRunner::Run(const std::string& root, const std::vector<Invocation>& runs) {
  std::vector<Outcome> outcomes(runs.size());
  if (!OnPath("dosbox")) {
    for (Outcome& outcome : outcomes) outcome.failure = "dosbox is not installed (scripts/install-deps installs it)";
    return outcomes;
  }
  std::string batch = "@ECHO OFF\r\n";
  if (!machine_.dosVersion.empty()) batch += "VER SET " + machine_.dosVersion + "\r\n";
  batch += DosCaseLines(root, runs);
  test::WriteFile(root + "/RUN.BAT", batch);
  test::TempDir home;  // DOSBox writes its own settings under $HOME
  std::string conf = SFX_DOSBOX_CONF;
  if (!machine_.cpuType.empty()) {
    conf = home / "dosbox.conf";
    std::string settings = test::ReadFile(SFX_DOSBOX_CONF);
    const std::string line = "cputype=auto";
    settings.replace(settings.find(line), line.size(), "cputype=" + machine_.cpuType);
    test::WriteFile(conf, settings);
  }
  test::ProcessResult dosbox = test::RunProcess(
      {"dosbox", "-conf", conf, "-c", "MOUNT C \"" + root + "\"", "-c", "C:", "-c", "CALL RUN.BAT",
       "-c", "EXIT"},
      root,
      {"", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + home.path()}, kTimeoutSeconds});
  const std::string whyNot = dosbox.timedOut ? "DOSBox did not end within " + std::to_string(kTimeoutSeconds) + " s"
                                             : "DOSBox ended before this case ran";
  outcomes = ReadDosOutcomes(root, runs.size(), whyNot, dosbox.out + dosbox.err);
  fs::remove(root + "/RUN.BAT");
  return outcomes;
}

std::string DosboxRunner::HostPath(const std::string& root, const std::string& rootedPath) const {
  std::string path = rootedPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  return root + path;
}

std::string DosboxRunner::PathAsSeen(const std::string& root, const std::string& folder) const {
  return "C:" + DosPath(root, folder);
}

}  // namespace sfx::e2e
