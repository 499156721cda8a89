#include <cstdio>
#include <filesystem>

#include "archive_file.h"
#include "checking_dos.h"
#include "commands.h"
#include "method_names.h"
#include "options.h"
#include "pack/archive_reader.h"
#include "pack/cp437.h"
#include "platform/host_dos.h"
#include "platform/tool_platform.h"
#include "progress_line.h"
#include "read_progress_dos.h"
#include "startup/stub_main.h"
#include "tool_error.h"

namespace sfx {
namespace {

constexpr const char* kHelp =
    "usage: sfxtool test [OPTION]... FILE\n"
    "Expands every member of the archive in FILE in memory and checks its CRC-16, writing\n"
    "nothing. Prints one line per member; exit status 0 when all are good, 1 otherwise.\n"
    "\n"
    "  -q, --quiet             no progress display\n"
    "  -h, --help              show this help\n";

const OptionDefinition kOptions[] = {{"quiet", 'q', false}, {"help", 'h', false}};

// The name the walk creates a member's output under: the part after any directory, at most 12.
std::string OutputNameOf(const std::string& stored) {
  size_t cut = stored.find_last_of(":\\/");
  std::string name = cut == std::string::npos ? stored : stored.substr(cut + 1);
  return name.substr(0, 12);
}

// The walk's outcome for each member of the archive as read, in order; a member the walk made no
// output for failed before its expansion.
bool ReportMembers(const Archive& archive, const std::vector<CheckedMember>& checked) {
  bool allGood = true;
  size_t next = 0;
  for (const ArchiveMember& member : archive.members) {
    std::string name = Cp437ToUtf8(member.header.name);
    if (next < checked.size() && checked[next].name == OutputNameOf(member.header.name)) {
      const CheckedMember& result = checked[next++];
      if (result.failed) {
        std::printf("FAILED  %s: %s\n", name.c_str(), Cp437ToUtf8(result.reason).c_str());
        allGood = false;
      } else {
        std::printf("ok      %s\n", name.c_str());
      }
      continue;
    }
    allGood = false;
    if (!IsKnownMethod(member.header.method)) {
      std::printf("FAILED  %s: method %u is not supported\n", name.c_str(), member.header.method);
    } else {
      std::printf("FAILED  %s: not expanded\n", name.c_str());
    }
  }
  return allGood;
}

}  // namespace

int RunTest(std::span<const std::string> args) {
  ParsedArgs parsed = ParseArgs(args, kOptions, "test");
  if (parsed.Has("help")) {
    std::fputs(kHelp, stdout);
    return kExitSuccess;
  }
  if (parsed.operands.size() != 1) {
    throw ToolError("", "test needs one FILE (see sfxtool test --help)");
  }
  ArchiveFile file = ReadArchiveFile(parsed.operands[0]);
  std::string absolute = Utf8Of(std::filesystem::absolute(PathOf(file.path)));

  uint8_t walkStatus = 0;
  std::vector<CheckedMember> checked;
  {
    ProgressLine progress(!parsed.Has("quiet"));
    HostDos host("", absolute.c_str());
    ReadProgressDos reading(host, progress, "sfxtool: testing " + file.path, file.Archive().size());
    CheckingDos checking(reading);
    walkStatus = StubMain(checking, file.Fields());
    checked = checking.Members();
  }

  ArchiveReadResult read = ReadArchive(file.Archive(), file.located.offset);
  bool allGood = ReportMembers(read.archive, checked);
  std::fflush(stdout);
  for (const std::string& damage : read.damage) {
    std::fprintf(stderr, "sfxtool: %s: %s\n", file.path.c_str(), damage.c_str());
  }
  int status = ToolStatusOfWalk(walkStatus);
  if (status == kExitSuccess && (!allGood || !read.damage.empty())) status = kExitDamaged;
  ReportStoppedWalk(file.path, walkStatus);
  return status;
}

}  // namespace sfx
