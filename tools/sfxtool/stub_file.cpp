/*
 * Settles which stub a command uses and loads it. ChooseStubPath takes an explicit path as given,
 * or hands a platform name to FindStub, which looks it up in the table and tries two places on
 * disk. LoadStub then reads and checks the file at a path.
 */
#include "stub_file.h"

#include <filesystem>

#include "file_io.h"
#include "platform/tool_platform.h"
#include "pack/pack_error.h"
#include "pack/self_extracting.h"
#include "tool_error.h"

namespace sfx {

namespace {

struct StubPlatform {
  const char* name;
  const char* fileName;
};

constexpr StubPlatform kStubPlatforms[] = {
    {"linux", "sfxstub-linux"}, {"dos", "sfxstub-dos.exe"}, {"windows", "sfxstub-win64.exe"}};

// The match is exact and case-sensitive. The pointer leads into the static table, so it stays
// valid; null means an unknown name.
const StubPlatform* FindPlatform(const std::string& name) {
  for (const StubPlatform& platform : kStubPlatforms) {
    if (name == platform.name) return &platform;
  }
  return nullptr;
}

// The directory of the running executable, with its final slash.
std::string OwnDirectory() {
  std::string self = OwnExecutablePath();
  if (self.empty()) return "./";
  return self.substr(0, self.find_last_of(PathSeparators()) + 1);
}

bool Exists(const std::string& path) { return PathExists(path); }

}  // namespace

bool IsStubPlatform(const std::string& platform) { return FindPlatform(platform) != nullptr; }

std::string FindStub(const std::string& platform) {
  const StubPlatform* known = FindPlatform(platform);
  if (!known) throw ToolError("", "unknown platform " + platform + " (linux, dos or windows)");
  std::string directory = OwnDirectory();
  std::string beside = directory + known->fileName;
  if (Exists(beside)) return beside;
  // lexically_normal folds the ".." by text alone: /usr/bin/ gives /usr/lib/sfxtool/sfxstub-linux,
  // which also reads better in the error below.
  std::string installed =
      Utf8Of((PathOf(directory) / "../lib/sfxtool" / known->fileName).lexically_normal());
  if (Exists(installed)) return installed;
  throw ToolError("", "no stub for " + platform + ": neither " + beside + " nor " + installed +
                          " exists (--stub PATH names one)");
}

std::string ChooseStubPath(const ParsedArgs& parsed, const std::string& command) {
  const std::string* stubPath = parsed.Single("stub");
  const std::string* platform = parsed.Single("for");
  if (stubPath && platform) {
    throw ToolError("", "give --stub or --for, not both (see sfxtool " + command + " --help)");
  }
  if (stubPath) return *stubPath;
  return FindStub(platform ? *platform : SFX_TOOL_HOST_PLATFORM);
}

std::vector<uint8_t> LoadStub(const std::string& path) {
  std::vector<uint8_t> stub = ReadWholeFile(path);
  // PackError is rethrown with the path as subject, so the message names the file. Errors from
  // ReadWholeFile arise outside the try and pass unchanged.
  try {
    CheckStub(stub);
  } catch (const PackError& error) {
    throw ToolError(path, error.what());
  }
  return stub;
}

}  // namespace sfx
