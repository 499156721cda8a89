#include "e2e/runners.h"

#include "e2e/command_runner.h"
#include "e2e/dosbox_runner.h"

namespace sfx::e2e {

const std::vector<RunnerEntry>& Runners() {
  static const std::vector<RunnerEntry> runners = {
      {"Linux",
       [] {
         CommandRunner::Settings settings;
         settings.platform = Platform::kLinux;
         settings.stub = SFX_STUB_PATH;
         return std::make_unique<CommandRunner>(settings);
       }},
      {"Dos", [] { return std::make_unique<DosboxRunner>(SFX_STUB_DIR "/sfxstub-dos.exe"); }},
  };
  return runners;
}

}  // namespace sfx::e2e
