#include "member_check.h"

#include <new>

#include "method_names.h"
#include "pack/cp437.h"

namespace sfx {
namespace {

// Why a member failed, from the walk's code for it; a member it made no output for failed before
// its expansion.
std::string FailureOf(const ArchiveFile& file, size_t index, const struct sfx_member_info& member, int code) {
  if (code == SFX_E_DAMAGED) return Cp437ToUtf8(sfx_member_message(file.handle(), index));
  if (!IsKnownMethod(static_cast<uint8_t>(member.method))) {
    return "method " + std::to_string(member.method) + " is not supported";
  }
  return "not expanded";
}

}  // namespace

bool ArchiveCheck::AllGood() const {
  for (const MemberOutcome& member : members) {
    if (member.failure) return false;
  }
  return true;
}

ArchiveCheck CheckArchive(const ArchiveFile& file, const CheckProgress& progress) {
  sfx_callbacks callbacks = {const_cast<CheckProgress*>(&progress), nullptr, nullptr,
                             [](void* context, uint64_t read, uint64_t size) {
                               const auto& tell = *static_cast<const CheckProgress*>(context);
                               if (tell) tell(read, size);
                             }};
  std::vector<int> codes(sfx_member_count(file.handle()));
  sfx_set_callbacks(file.handle(), &callbacks);
  const int tested = sfx_test(file.handle(), codes.data());
  sfx_set_callbacks(file.handle(), nullptr);
  if (tested == SFX_E_NO_MEMORY) throw std::bad_alloc();

  ArchiveCheck check;
  const std::vector<struct sfx_member_info> members = Members(file);
  for (size_t i = 0; i < members.size(); ++i) {
    MemberOutcome outcome{members[i].name_utf8, codes[i], std::nullopt};
    if (codes[i] != SFX_OK) outcome.failure = FailureOf(file, i, members[i], codes[i]);
    check.members.push_back(std::move(outcome));
  }
  return check;
}

}  // namespace sfx
