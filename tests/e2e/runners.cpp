#include "e2e/runners.h"

#include <unistd.h>

#include "e2e/command_runner.h"
#include "e2e/dosbox_runner.h"
#include "e2e/freedos_runner.h"
#include "e2e/node_runner.h"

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
      {"Dos", [] { return std::make_unique<DosboxRunner>(Platform::kDos, SFX_STUB_DIR "/sfxstub-dos.exe"); }},
      // The same stub where DOS reports version 2.11, for the paths DOS 2 takes.
      {"Dos2",
       [] { return std::make_unique<DosboxRunner>(Platform::kDos2, SFX_STUB_DIR "/sfxstub-dos.exe",
                                                  DosboxRunner::Machine{"2 11", ""}); }},
      // And on a 386, the oldest processor it runs on.
      {"Dos386",
       [] { return std::make_unique<DosboxRunner>(Platform::kDos386, SFX_STUB_DIR "/sfxstub-dos.exe",
                                                  DosboxRunner::Machine{"", "386"}); }},
      // On FreeDOS, a real DOS kernel, under QEMU.
      {"FreeDos", [] { return std::make_unique<FreeDosRunner>(Platform::kFreeDos, SFX_STUB_DIR "/sfxstub-dos.exe"); }},
      // Through wine, in the prefix the test run shares (WINEPREFIX, from tests/wine).
      {"Windows",
       [] {
         CommandRunner::Settings settings;
         settings.platform = Platform::kWindows;
         settings.stub = SFX_STUB_DIR "/sfxstub-win64.exe";
         settings.wrapper = {"wine"};
         settings.drive = "Z:";
         settings.environment = {"WINEDEBUG=-all"};
         if (access(settings.stub.c_str(), R_OK) != 0) {
           const std::string reason = SFX_WINDOWS_UNAVAILABLE;
           settings.unavailable = settings.stub + " is not built" + (reason.empty() ? "" : " (" + reason + ")");
         }
         return std::make_unique<CommandRunner>(settings);
       }},
      // The WebAssembly build's Node command, whose extract expands the archive as the stub does.
      {"Node",
       [] { return std::make_unique<NodeRunner>(SFX_NODE_PATH, SFX_WEB_ENGINE_DIR "/sfxtool-wasm.js", SFX_WEB_UNAVAILABLE); }},
  };
  return runners;
}

}  // namespace sfx::e2e
