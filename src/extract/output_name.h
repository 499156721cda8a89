// Makes the stored name safe to put behind the output prefix: it must name a file directly in the
// output directory.
#pragma once

#include <cstdint>

#include "startup/run_context.h"

namespace sfx {

enum class NameCheck : uint8_t {
  kUnchanged,
  kCut,      // no NUL within the 13 bytes: cut to its first 12
  kReduced,  // held a drive or directory part: reduced to the part after the last ':', '\' or '/'
  kUnusable, // nothing usable is left
};

// Rewrites the stored name in the current header in place.
NameCheck CheckStoredName(MemberHeader& header);

}  // namespace sfx
