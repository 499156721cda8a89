// A whole run of the stub against the fake DOS on an archive made of the fuzz input, with /W, the
// DOS version, existing files, key answers and free memory drawn from its first byte. Besides the
// sanitizers it checks that no file appears outside the output directory or with a control byte in
// its name, that the own file and a file the run did not create are untouched, and that a member
// that did not finish leaves no file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fake/fake_dos.h"
#include "startup/stub_main.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  sfx::FakeDos dos;
  std::vector<uint8_t> own(16, 0x4D);
  own.insert(own.end(), data + 1, data + size);
  dos.AddFile("C:\\SFX.EXE", own);
  dos.SetOwnPath("C:\\SFX.EXE");
  dos.AddDirectory("OUT");
  dos.SetCommandTail((flags & 1) ? "OUT /W" : "OUT");
  if (flags & 2) dos.SetVersion(2, 0);
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  if (flags & 4) dos.AddFile("OUT\\A.TXT", old);
  if (flags & 8) dos.AddFile("OUT\\B.TXT", old, /*readOnly=*/true);
  switch ((flags >> 4) & 3) {
    case 1: dos.PressKeys(std::string(64, 'y')); break;
    case 2: dos.PressKeys(std::string(64, 'n')); break;
    case 3: dos.PressKeys("xYnyNqy"); break;
    default: break;
  }
  switch (flags >> 6) {
    case 1: dos.SetFreeAfterWorkArea(1200); break;
    case 2: dos.SetFreeAfterWorkArea(878); break;
    default: break;
  }
  sfx::StubFields fields;
  fields.archiveOffset = 16;
  const char selfName[] = "SFX.EXE";
  for (size_t i = 0; i < sizeof selfName; ++i) fields.selfName[i] = static_cast<uint8_t>(selfName[i]);

  const uint8_t status = sfx::StubMain(dos, fields);
  Check(status == 0 || status == 1 || status == 2 || status == 7);
  Check(dos.FileBytes("SFX.EXE") == own);

  for (const std::string& name : dos.FileNames()) {
    if (name == "SFX.EXE") continue;
    Check(name.rfind("OUT\\", 0) == 0);
    const std::string rest = name.substr(4);
    Check(!rest.empty() && rest.find('\\') == std::string::npos && rest != "." && rest != "..");
    for (unsigned char byte : rest) Check(byte >= 0x20 && byte != 0x7F && byte != '/' && byte != ':');
  }

  // Every output file is created, closed, and deleted again unless its member finished.
  const auto& events = dos.FileEvents();
  const std::string& console = dos.Console();
  bool touchedA = false;
  bool touchedB = false;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != sfx::FakeDos::FileEvent::kCreate) continue;
    touchedA |= events[i].path == "OUT\\A.TXT";
    touchedB |= events[i].path == "OUT\\B.TXT";
    Check(i + 1 < events.size() && events[i + 1].kind == sfx::FakeDos::FileEvent::kClose &&
          events[i + 1].path == events[i].path);
    const std::string during =
        console.substr(events[i].consoleAt, events[i + 1].consoleAt - events[i].consoleAt);
    const bool finished = during.size() >= 12 && during.compare(during.size() - 12, 12, "Finished. \r\n") == 0;
    const bool deleted = i + 2 < events.size() && events[i + 2].kind == sfx::FakeDos::FileEvent::kDelete &&
                         events[i + 2].path == events[i].path;
    Check(finished != deleted);
  }
  if ((flags & 4) && !touchedA) Check(dos.FileBytes("OUT\\A.TXT") == old);
  if (flags & 8) {
    Check(!touchedB);  // read-only: never created over
    Check(dos.FileBytes("OUT\\B.TXT") == old);
  }
  return 0;
}
