#include "e2e/dosbox_runner.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace sfx::e2e {

namespace {

namespace fs = std::filesystem;

// One DOSBox start for the whole batch; far more than the batch needs, so that only a hung DOSBox
// meets it.
constexpr int kTimeoutSeconds = 300;
constexpr const char* kDataFolder = "RUNDATA";  // keys, console output and exit statuses

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string DosPath(const std::string& root, const std::string& folder) {
  std::string path = fs::relative(folder, root).generic_string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return "\\" + path;
}

std::string Tail(const std::string& text) {
  return text.size() <= 2000 ? text : "..." + text.substr(text.size() - 2000);
}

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
  const std::string data = root + "/" + kDataFolder;
  fs::create_directories(data);
  std::string batch = "@ECHO OFF\r\n";
  if (!machine_.dosVersion.empty()) batch += "VER SET " + machine_.dosVersion + "\r\n";
  for (size_t i = 0; i < runs.size(); ++i) {
    const Invocation& run = runs[i];
    const std::string io = std::string("\\") + kDataFolder + "\\" + std::to_string(i);
    test::WriteFile(data + "/" + std::to_string(i) + ".KEY", run.keys);
    batch += "CD " + DosPath(root, run.folder) + "\r\n";
    batch += run.program;
    for (const std::string& argument : run.arguments) batch += " " + argument;
    batch += " <" + io + ".KEY >" + io + ".OUT\r\n";
    // IF ERRORLEVEL n holds for every status of n or more: the last one that holds sets the status.
    batch += "SET E=0\r\n";
    for (int level = 1; level < 256; ++level) {
      batch += "IF ERRORLEVEL " + std::to_string(level) + " SET E=" + std::to_string(level) + "\r\n";
    }
    batch += "ECHO %E%>" + io + ".ST\r\n";
  }
  batch += "CD \\\r\n";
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
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string io = data + "/" + std::to_string(i);
    if (!test::FileExists(io + ".ST")) {
      outcomes[i].failure = dosbox.timedOut ? "DOSBox did not end within " + std::to_string(kTimeoutSeconds) + " s"
                                            : "DOSBox ended before this case ran";
      outcomes[i].failure += "; its output:\n" + Tail(dosbox.out + dosbox.err);
      continue;
    }
    outcomes[i].console = test::ReadFile(io + ".OUT");
    outcomes[i].exitStatus = std::atoi(test::ReadFile(io + ".ST").c_str());
  }
  fs::remove_all(data);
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
