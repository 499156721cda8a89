// Every member of a file's archive expanded in memory by the stub's own walk and its CRC checked,
// writing nothing: the work of test, and of scan --test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive_file.h"
#include "pack/archive_reader.h"
#include "progress_line.h"

namespace sfx {

struct MemberOutcome {
  std::string name;                    // the stored name, UTF-8
  std::optional<std::string> failure;  // why the member failed, UTF-8; nullopt when it is good
};

struct ArchiveCheck {
  uint8_t walkStatus = 0;  // the status the stub's walk ended with
  std::vector<MemberOutcome> members;  // one per member of the archive as read, in order

  bool AllGood() const;
};

// Runs the walk over file, whose archive reads as archive, showing how far it has read on progress.
// The walk reaches the host's interrupt handling, which is one per process: callers on several
// threads take turns.
ArchiveCheck CheckArchive(const ArchiveFile& file, const Archive& archive, ProgressLine& progress);

}  // namespace sfx
