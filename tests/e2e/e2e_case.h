// One end-to-end case: a self-extracting file, how it is run, and everything the run must leave.
// The same case runs against every build; what a platform changes is in platform_differences.cpp.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/platform_differences.h"

namespace sfx::e2e {

// A file, a folder or a symbolic link in a case's folder.
struct Entry {
  enum class Kind { kFile, kFolder, kLink };
  Kind kind = Kind::kFile;
  std::string bytes;  // a file's content, a link's target
  bool operator==(const Entry&) const = default;
};

inline Entry File(std::string bytes) { return {Entry::Kind::kFile, std::move(bytes)}; }
inline Entry Folder() { return {Entry::Kind::kFolder, ""}; }
inline Entry Link(std::string target) { return {Entry::Kind::kLink, std::move(target)}; }

// Paths relative to the case's folder, '/' between components.
using Tree = std::map<std::string, Entry>;

// Every source file sfxtool packs and every file a case starts with has this modification time, 2024-05-06 12:53:20 UTC (an even
// second, as DOS times are); the tests run with TZ=UTC.
inline constexpr time_t kSourceTime = 1715000000;

inline constexpr const char* kFolder = "{folder}";
// The folder's full path as the run sees it, with the drive where the system has drives:
// C:\C001 under DOSBox, Z:\tmp\...\C001 under wine, /tmp/.../C001 on Linux.
inline constexpr const char* kFolderOnItsDrive = "{folder on its drive}";

struct E2eCase {
  std::string name;  // the test's name

  // The self-extracting file, `program` in the case's folder: sfxtool packs `members` (name and
  // bytes) with `toolOptions`, or, when `archive` is given, these bytes go behind the stub as they are.
  std::string program = "SETUP.EXE";
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::string> toolOptions;
  std::optional<std::vector<uint8_t>> archive;

  std::vector<std::string> arguments;  // may hold kFolder or kFolderOnItsDrive
  std::string keys;  // standard input; its end answers No
  Tree before;       // what the folder holds besides the program when the run starts

  std::string console;  // the exact bytes of standard output
  Tree after;           // everything the folder holds afterwards besides the program, which stays as it was
  std::map<std::string, time_t> times;  // modification times of files in `after`
  std::vector<std::string> absent;      // rooted DOS paths (\NAME) that must not exist on the drive
  int exitStatus = 0;

  std::vector<Difference> needs;  // the case is skipped on a platform without one of these
};

const std::vector<E2eCase>& AllCases();

}  // namespace sfx::e2e
