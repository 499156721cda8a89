#include "e2e/freedos_runner.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "e2e/dos_batch.h"
#include "support/process.h"

namespace sfx::e2e {

namespace {

namespace fs = std::filesystem;

// One boot for the whole batch; far more than the batch needs, so that only a hung guest meets it.
constexpr int kTimeoutSeconds = 300;

}  // namespace

std::string FreeDosRunner::unavailable() const {
  if (access(stub_.c_str(), R_OK) != 0) return stub_ + " is not built, so the FreeDOS runs are skipped";
  const std::string reason = SFX_FREEDOS_UNAVAILABLE;
  if (!reason.empty()) return reason;
  if (access(SFX_FREEDOS_IMAGE, R_OK) != 0) {
    return std::string("the FreeDOS boot floppy ") + SFX_FREEDOS_IMAGE +
           " is not there (../shared/freedos/ beside the source tree), so the FreeDOS runs are skipped";
  }
  return "";
}

std::vector<Outcome> FreeDosRunner::Run(const std::string& root, const std::vector<Invocation>& runs) {
  const bool bochs = emulator_ == Emulator::kBochs;
  for (const char* tool : {bochs ? "bochs" : "qemu-system-i386", "mcopy", "sfdisk", "mkfs.fat"}) {
    if (!OnPath(tool)) {
      std::vector<Outcome> outcomes(runs.size());
      for (Outcome& outcome : outcomes) {
        outcome.failure = std::string(tool) + " is not installed (scripts/install-deps installs it)";
      }
      return outcomes;
    }
  }
  // The floppy is copied into the build tree before anything is written to it.
  fs::create_directories(SFX_FREEDOS_WORK);
  std::string work = std::string(SFX_FREEDOS_WORK) + "/runXXXXXX";
  if (mkdtemp(work.data()) == nullptr) return std::vector<Outcome>(runs.size(), {"", -1, "cannot make " + work});
  test::WriteFile(work + "/AUTOEXEC.BAT", "@ECHO OFF\r\nC:\r\n" + DosCaseLines(root, runs) + "A:\\QUIT.COM\r\n");
  test::ProcessResult boot = test::RunProcess(
      {"sh", SFX_FREEDOS_SCRIPT, "run", SFX_FREEDOS_IMAGE, work, root, work + "/AUTOEXEC.BAT"}, root,
      {"", {"FREEDOS_SECONDS=" + std::to_string(kTimeoutSeconds), std::string("FREEDOS_EMULATOR=") + (bochs ? "bochs" : "qemu")},
       kTimeoutSeconds + 60});
  fs::remove_all(work);
  return ReadDosOutcomes(root, runs.size(),
                         boot.exitCode == 0 ? "FreeDOS ended before this case ran"
                                            : std::string("the FreeDOS boot under ") + (bochs ? "Bochs" : "QEMU") + " failed",
                         boot.out + boot.err);
}

std::string FreeDosRunner::HostPath(const std::string& root, const std::string& rootedPath) const {
  std::string path = rootedPath;
  std::replace(path.begin(), path.end(), '\\', '/');
  return root + path;
}

std::string FreeDosRunner::PathAsSeen(const std::string& root, const std::string& folder) const {
  return "C:" + DosPath(root, folder);
}

}  // namespace sfx::e2e
