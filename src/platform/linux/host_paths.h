// DOS paths on the host: drive letters dropped, backslashes as separators, names matched without
// regard to ASCII case as DOS does, code page 437 names as UTF-8.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/linux/host_directory_index.h"

namespace sfx {

struct HostPath {
  char text[PATH_MAX] = {};
  size_t nameStart = 0;    // where the last component begins in text
  bool exists = false;     // the last component names an existing entry (a dangling link too)
  struct stat entry = {};  // that entry, links not followed
  int missing = 0;         // else the error of the lookup that failed
  bool inDirectory = false;  // the entries before the last component were found, the last a directory
  bool remembered = false;   // the directory part came from PathMemory, without a look at it
};

// What the lookups of a run remember: the names of the directories they looked into, and the
// directory part of the last path, when all of it was found and ends in a directory, so that the
// next path in the same directory looks at its last component only. A caller that finds the
// directory gone clears dosDirectoryLength and looks again.
struct PathMemory {
  DirectoryIndex index;
  char dosDirectory[PATH_MAX] = {};
  size_t dosDirectoryLength = 0;  // 0: nothing remembered
  char hostDirectory[PATH_MAX] = {};
  size_t hostDirectoryLength = 0;
};

// Maps dosPath onto the host. Each component that names no entry exactly is replaced by an entry of
// its directory that differs only in ASCII case; with no such entry the name is kept as given.
// Returns 0, or kDosPathNotFound when the host form is too long.
uint16_t ResolveDosPath(const char* dosPath, HostPath& path, PathMemory& memory);

// The DOS error code for a host call on path that failed with error: a missing entry in an existing
// directory is "file not found", a missing directory "path not found".
uint16_t DosErrorForPath(int error, const HostPath& path);

// The DOS error code for a host error that concerns no particular path.
uint16_t DosErrorFromErrno(int error);

// The DOS form of a host path that ResolveDosPath maps back onto the same text. False when there is
// none: a character outside code page 437, a backslash, or a beginning that reads as a drive.
bool HostPathToDos(const char* hostPath, char* out, size_t outSize);

}  // namespace sfx
