// What the tool knows of its own process as a WebAssembly module: no threads beside the main one,
// and for its own path the module's script (the Node command's, with the stubs beside it) or the
// path a page's worker gives as toolPath, where it has put the stubs in the module's files.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/tool_platform.h"

namespace {

// Writes the path into buffer when it has room and returns its length in bytes.
EM_JS(int, ModuleToolPath, (char* buffer, int room), {
  var path = Module["toolPath"] || (typeof __filename === "string" ? __filename : "");
  stringToUTF8(path, buffer, room);
  return lengthBytesUTF8(path);
});

// The Node process's umask; a page has none, and takes the usual one.
EM_JS(int, HostUmask, (), {
  return typeof process === "object" && typeof process.umask === "function" ? process.umask() : 18;
});

// The module's umask starts with every permission masked, which would leave every file written
// without any: it is the host's from the start, as a native process inherits it.
struct HostUmaskTaken {
  HostUmaskTaken() { umask(static_cast<mode_t>(HostUmask())); }
} hostUmaskTaken;

}  // namespace

namespace sfx {

std::string OwnExecutablePath() {
  std::vector<char> buffer(256);
  int length = ModuleToolPath(buffer.data(), static_cast<int>(buffer.size()));
  if (length >= static_cast<int>(buffer.size())) {
    buffer.resize(static_cast<size_t>(length) + 1);
    ModuleToolPath(buffer.data(), static_cast<int>(buffer.size()));
  }
  return std::string(buffer.data(), static_cast<size_t>(length));
}

bool WorkerThreadsRun() { return false; }

}  // namespace sfx
