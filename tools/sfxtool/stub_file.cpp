#include "stub_file.h"

#include <unistd.h>

#include <climits>

#include "file_io.h"
#include "pack/dos_name.h"
#include "pack/pack_error.h"
#include "pack/self_extracting.h"
#include "tool_error.h"

namespace sfx {

std::string DefaultStubPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length < 0) return "sfxstub";
  std::string self(path, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + "sfxstub";
}

std::vector<uint8_t> LoadStub(const std::string& path) {
  std::vector<uint8_t> stub = ReadWholeFile(path);
  try {
    CheckStub(stub);
  } catch (const PackError& error) {
    throw ToolError(path, error.what());
  }
  return stub;
}

std::string ChooseSelfName(const std::string& outPath, const std::string* givenName) {
  if (givenName) {
    try {
      return ToDosName(*givenName);
    } catch (const PackError& error) {
      throw ToolError("--self-name " + *givenName, error.what());
    }
  }
  try {
    return ToDosName(BaseName(outPath));
  } catch (const PackError& error) {
    throw ToolError(outPath, std::string(error.what()) + "; give the self-extracting file's DOS " +
                                 "name with --self-name");
  }
}

}  // namespace sfx
