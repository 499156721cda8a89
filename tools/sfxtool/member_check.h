// Every member of a file's archive expanded in memory by the self-extracting program's own walk,
// through the library, and its CRC checked: the work of test, and of scan --test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive_file.h"

namespace sfx {

struct MemberOutcome {
  std::string name;                    // the stored name, UTF-8
  int code;                            // the walk's code for it, SFX_OK when it is good
  std::optional<std::string> failure;  // why the member failed, UTF-8; nullopt when it is good
};

struct ArchiveCheck {
  std::vector<MemberOutcome> members;  // one per member of the archive, in order

  bool AllGood() const;
};

// How far the walk has read of the archive: bytes read, the archive's size.
using CheckProgress = std::function<void(uint64_t read, uint64_t size)>;

// Tells progress (when set) how far the walk has read. Throws std::bad_alloc when the walk gets no
// memory.
ArchiveCheck CheckArchive(const ArchiveFile& file, const CheckProgress& progress);

}  // namespace sfx
