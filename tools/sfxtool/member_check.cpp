#include "member_check.h"

#include <filesystem>
#include <mutex>

#include "checking_dos.h"
#include "method_names.h"
#include "pack/cp437.h"
#include "platform/host_dos.h"
#include "platform/tool_platform.h"
#include "read_progress_dos.h"
#include "startup/stub_main.h"

namespace sfx {
namespace {

std::mutex gWalkTurn;

// The name the walk creates a member's output under: the part after any directory, at most 12.
std::string OutputNameOf(const std::string& stored) {
  size_t cut = stored.find_last_of(":\\/");
  std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
  return name.substr(0, 12);
}

// The walk's outcome for each member of the archive as read, in order; a member the walk made no
// output for failed before its expansion.
std::vector<MemberOutcome> Outcomes(const Archive& archive, const std::vector<CheckedMember>& checked) {
  std::vector<MemberOutcome> outcomes;
  size_t next = 0;
  for (const ArchiveMember& member : archive.members) {
    MemberOutcome outcome{Cp437ToUtf8(member.header.name), std::nullopt};
    if (next < checked.size() && checked[next].name == OutputNameOf(member.header.name)) {
      const CheckedMember& result = checked[next++];
      if (result.failed) outcome.failure = Cp437ToUtf8(result.reason);
    } else if (!IsKnownMethod(member.header.method)) {
      outcome.failure = "method " + std::to_string(member.header.method) + " is not supported";
    } else {
      outcome.failure = "not expanded";
    }
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace

bool ArchiveCheck::AllGood() const {
  if (walkStatus != 0) return false;
  for (const MemberOutcome& member : members) {
    if (member.failure) return false;
  }
  return true;
}

ArchiveCheck CheckArchive(const ArchiveFile& file, const Archive& archive, ProgressLine& progress) {
  std::string absolute = Utf8Of(std::filesystem::absolute(PathOf(file.path)));
  ArchiveCheck check;
  std::vector<CheckedMember> checked;
  {
    std::lock_guard turn(gWalkTurn);
    HostDos host("", absolute.c_str());
    ReadProgressDos reading(host, progress, "sfxtool: testing " + file.path, file.Archive().size());
    CheckingDos checking(reading);
    check.walkStatus = StubMain(checking, file.Fields());
    checked = checking.Members();
  }
  check.members = Outcomes(archive, checked);
  return check;
}

}  // namespace sfx
