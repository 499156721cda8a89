// The JSON object that describes a file's archive, as list --json prints it and scan --json prints
// it once per file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive_file.h"

namespace sfx {

// Packed size as a whole percentage of the expanded size; nullopt for an empty member.
std::optional<uint64_t> Percent(uint64_t packed, uint64_t expanded);

struct ArchiveJsonOptions {
  bool oneLine = false;  // else laid out over lines, a member to a line
  // When given, one per member of the archive: the member's "test" field.
  const std::vector<std::string>* memberTests = nullptr;
  // Fields added at the end, each already written as "name": value.
  std::vector<std::string> extraFields;
};

// The object without a line end.
std::string ArchiveJson(const ArchiveFile& file, const ArchiveJsonOptions& options);

}  // namespace sfx
