// The walk of scan: the regular files named and those in the named folders, in a sorted order that
// does not depend on the system's.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "tool_error.h"

namespace sfx {

struct WalkOptions {
  bool recursive = false;     // also the files in the folders below a named folder
  bool crossDevices = false;  // also folders on another device than the named folder
};

// Calls file with each regular file's path, in order: the paths as named, and a folder's entries by
// the bytes of their names, each folder's own entries where its name falls. Links are never followed
// and other kinds of file (devices, pipes, sockets) are passed over. Calls error with each path that
// cannot be looked at or read as a folder, and goes on.
void WalkFiles(std::span<const std::string> paths, const WalkOptions& options,
               const std::function<void(const std::string&)>& file,
               const std::function<void(const ToolError&)>& error);

}  // namespace sfx
