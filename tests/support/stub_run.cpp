#include "support/stub_run.h"

namespace sfx::test {

StubRun::StubRun(const std::vector<uint8_t>& archive, const std::string& commandTail) {
  std::vector<uint8_t> own(100, 0x4D);
  own.insert(own.end(), archive.begin(), archive.end());
  dos.AddFile(kOwnPath, own);
  dos.SetOwnPath(kOwnPath);
  dos.SetCommandTail(commandTail);
  fields.archiveOffset = 100;
  const char selfName[] = "SFX.EXE";
  for (size_t i = 0; i < sizeof selfName; ++i) fields.selfName[i] = static_cast<uint8_t>(selfName[i]);
}

uint8_t StubRun::Run() { return StubMain(dos, fields); }

}  // namespace sfx::test
