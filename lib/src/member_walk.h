// One run of the self-extracting program's own walk over an archive in memory, with the members a
// caller wants expanded to a writer and every other member passed over, as the walk passes over a
// file it is told not to replace.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "run/member_header.h"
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

struct DamageEvent {
  int type = SFX_DAMAGE_BAD_HEADER;  // enum sfx_damage_type
  uint64_t offset = 0;  // the damaged header or record; SFX_DAMAGE_CUT_SHORT: the member's header
  uint64_t skipped = 0;
};

// What the walk meets when it passes over every member: each member header as it reads it, the
// comments as it shows them (code page 437, without the line end it adds), and the damage.
struct WalkListing {
  struct Member {
    uint64_t offset = 0;  // of its header in the file
    std::array<uint8_t, kMemberHeaderSize> header = {};
    std::optional<std::string> comment;
  };
  std::optional<std::string> comment;
  std::vector<Member> members;
  std::vector<DamageEvent> damage;
};

WalkListing ListMembers(std::span<const uint8_t> file, uint32_t archiveOffset);

// An outcome for each member; those the walk never reached keep SFX_E_NOT_EXPANDED.
std::vector<MemberOutcome> WalkMembers(const WalkPlan& plan);

// The whole walk with its files and questions going to output; the walk's exit status.
uint8_t WalkToOutput(std::span<const uint8_t> file, uint32_t archiveOffset, const sfx_output& output,
                     const sfx_callbacks& callbacks);

}  // namespace sfx
