// A whole run of the stub in-process against the fake DOS: the own file is some stub bytes with the
// archive behind them.
#pragma once

#include <string>
#include <vector>

#include "platform/fake/fake_dos.h"
#include "startup/stub_main.h"

namespace sfx::test {

inline constexpr const char* kOwnPath = "C:\\SFX.EXE";

struct StubRun {
  FakeDos dos;
  StubFields fields;

  // Puts the archive behind 100 bytes of stand-in program image.
  explicit StubRun(const std::vector<uint8_t>& archive, const std::string& commandTail = "");
  uint8_t Run();
};

}  // namespace sfx::test
