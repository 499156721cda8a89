// A runner for the DOS stub on a real DOS kernel: FreeDOS booted from a copy of its floppy under
// QEMU, or under Bochs, which enforces the 64 KB limits of real-mode segments. The batch's folder becomes drive C:, a hard-disk image; one boot runs every case from
// AUTOEXEC.BAT, and the folder then holds what C: holds afterwards, file times included
// (tests/freedos/freedos.sh does the images and the boot).
#pragma once

#include <string>
#include <vector>

#include "e2e/runner.h"

namespace sfx::e2e {

class FreeDosRunner : public Runner {
 public:
  enum class Emulator { kQemu, kBochs };

  FreeDosRunner(Platform platform, std::string stub, Emulator emulator = Emulator::kQemu)
      : platform_(platform), stub_(std::move(stub)), emulator_(emulator) {}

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
  Emulator emulator_;
};

}  // namespace sfx::e2e
