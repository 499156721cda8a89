// Every member of a file's archive expanded in memory by the self-extracting program's own walk,
// through the library, and its CRC checked: the work of test, and of scan --test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive_file.h"
#include "progress_line.h"

namespace sfx {

struct MemberOutcome {
  std::string name;                    // the stored name, UTF-8
  std::optional<std::string> failure;  // why the member failed, UTF-8; nullopt when it is good
};

struct ArchiveCheck {
  std::vector<MemberOutcome> members;  // one per member of the archive, in order

  bool AllGood() const;
};

// Shows how far the walk has read on progress, under label. Throws std::bad_alloc when the walk
// gets no memory.
ArchiveCheck CheckArchive(const ArchiveFile& file, ProgressLine& progress, const std::string& label);

}  // namespace sfx
