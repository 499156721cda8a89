#include "member_names.h"

#include <cstdio>
#include <map>

#include "file_io.h"
#include "pack/cp437.h"
#include "pack/dos_name.h"
#include "pack/pack_error.h"
#include "platform/device_names.h"
#include "tool_error.h"

namespace sfx {
namespace {

void Notice(const std::string& path, const std::string& what, const std::string& dosName) {
  std::fprintf(stderr, "sfxtool: %s: %s %s\n", path.c_str(), what.c_str(),
               Cp437ToUtf8(dosName).c_str());
}

}  // namespace

// Device names (CON, LPT1.TXT) count as taken: the stubs that write through DOS or Windows would
// send the member to the device. Names that fit are handed out first, so that a made name never takes one a later file has as its
// own.
std::vector<std::string> NameMembers(const std::vector<std::string>& paths, bool strict,
                                     bool notices) {
  std::vector<std::string> names(paths.size());
  std::map<std::string, std::string> pathByName;
  std::vector<size_t> unnamed;
  std::vector<std::pair<std::string, std::string>> refusals;  // path and reason
  for (size_t i = 0; i < paths.size(); ++i) {
    try {
      names[i] = ToDosName(BaseName(paths[i]));
    } catch (const PackError& error) {
      refusals.emplace_back(paths[i], std::string("cannot be a member: ") + error.what());
      unnamed.push_back(i);
      continue;
    }
    if (IsWindowsDeviceName(names[i].c_str())) {
      refusals.emplace_back(paths[i], "its DOS name " + Cp437ToUtf8(names[i]) +
                                          " is that of a device, which the DOS and Windows stubs "
                                          "cannot write");
      unnamed.push_back(i);
      continue;
    }
    auto [earlier, added] = pathByName.emplace(names[i], paths[i]);
    if (!added) {
      refusals.emplace_back(paths[i],
                            "its DOS name " + Cp437ToUtf8(names[i]) + " is also that of " + earlier->second);
      unnamed.push_back(i);
    }
  }
  if (strict && !refusals.empty()) {
    // One message for all of them, each line in the usual form, so one run shows what to mend.
    std::string message = refusals.front().second;
    for (size_t i = 1; i < refusals.size(); ++i) {
      message += "\nsfxtool: " + refusals[i].first + ": " + refusals[i].second;
    }
    throw ToolError(refusals.front().first, message);
  }
  for (size_t i : unnamed) {
    try {
      names[i] = DeriveDosName(BaseName(paths[i]), [&](const std::string& name) {
        return pathByName.count(name) != 0 || IsWindowsDeviceName(name.c_str());
      });
    } catch (const PackError& error) {
      throw ToolError(paths[i], error.what());
    }
    pathByName.emplace(names[i], paths[i]);
    if (notices) Notice(paths[i], "stored as", names[i]);
  }
  return names;
}

std::string ChooseSelfName(const std::string& outPath, const std::string* givenName, bool strict,
                           bool notices) {
  // A name given outright is never altered: one that does not fit is an error even without strict.
  if (givenName) {
    try {
      return ToDosName(*givenName);
    } catch (const PackError& error) {
      throw ToolError("--self-name " + *givenName, error.what());
    }
  }
  std::string base = BaseName(outPath);
  try {
    return ToDosName(base);
  } catch (const PackError& error) {
    if (strict) {
      throw ToolError(outPath, std::string(error.what()) + "; give the self-extracting file's " +
                                   "DOS name with --self-name");
    }
  }
  // There are no other names to avoid, so every candidate counts as free.
  std::string made = DeriveDosName(base, [](const std::string&) { return false; });
  if (notices) Notice(outPath, "shipped under the DOS name", made);
  return made;
}

}  // namespace sfx
