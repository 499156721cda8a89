#include "scan_walk.h"

#include <algorithm>
#include <cstring>

#include "platform/tool_platform.h"

namespace sfx {
namespace {

struct Walk {
  const WalkOptions& options;
  const std::function<void(const std::string&)>& file;
  const std::function<void(const ToolError&)>& error;

  std::string Join(const std::string& folder, const std::string& name) const {
    bool ended = !folder.empty() && std::strchr(PathSeparators(), folder.back()) != nullptr;
    return ended ? folder + name : folder + "/" + name;
  }

  void Folder(const std::string& path, uint64_t volume, bool descend) const {
    std::vector<DirectoryEntry> entries;
    try {
      entries = ListDirectory(path);
    } catch (const ToolError& failure) {
      error(failure);
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    for (const DirectoryEntry& entry : entries) {
      std::string child = Join(path, entry.name);
      if (entry.type == EntryType::kRegular) {
        file(child);
      } else if (entry.type == EntryType::kDirectory && descend) {
        Below(child, volume);
      }
    }
  }

  void Below(const std::string& path, uint64_t volume) const {
    PathKind kind;
    try {
      kind = LookAt(path);
    } catch (const ToolError& failure) {
      error(failure);
      return;
    }
    // A folder that has turned into a link since it was listed is not followed either.
    if (kind.type != EntryType::kDirectory) return;
    if (kind.volume != volume && !options.crossDevices) return;
    Folder(path, volume, true);
  }
};

}  // namespace

void WalkFiles(std::span<const std::string> paths, const WalkOptions& options,
               const std::function<void(const std::string&)>& file,
               const std::function<void(const ToolError&)>& error) {
  Walk walk{options, file, error};
  for (const std::string& path : paths) {
    PathKind kind;
    try {
      kind = LookAt(path);
    } catch (const ToolError& failure) {
      error(failure);
      continue;
    }
    if (kind.type == EntryType::kRegular) {
      file(path);
    } else if (kind.type == EntryType::kDirectory) {
      walk.Folder(path, kind.volume, options.recursive);
    }
  }
}

}  // namespace sfx
