// One run of the self-extracting program's own walk over an archive in memory, with the members a
// caller wants expanded to a writer and every other member passed over, as the walk passes over a
// file it is told not to replace.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sfx.h"

namespace sfx {

struct MemberOutcome {
  int code = SFX_E_NOT_EXPANDED;
  std::string message;  // the walk's words for a failure, code page 437
};

struct WalkPlan {
  std::span<const uint8_t> file;
  uint32_t archiveOffset = 0;
  std::map<uint64_t, size_t> memberAt;  // header offset in the file: index in the listing
  std::vector<uint8_t> methods;         // per member
  std::vector<bool> wanted;             // per member: its outcome is asked for
  // Takes the expanded bytes of wanted members, in order; false stops the member with a write error.
  std::function<bool(size_t member, const uint8_t* bytes, size_t count)> write;
  sfx_callbacks callbacks = {};
};

// An outcome for each member; those the walk never reached keep SFX_E_NOT_EXPANDED.
std::vector<MemberOutcome> WalkMembers(const WalkPlan& plan);

// The whole walk with its files and questions going to output; the walk's exit status.
uint8_t WalkToOutput(std::span<const uint8_t> file, uint32_t archiveOffset, const sfx_output& output,
                     const sfx_callbacks& callbacks);

}  // namespace sfx
