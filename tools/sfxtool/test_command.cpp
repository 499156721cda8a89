#include <cstdio>
#include <string>
#include <vector>

#include "archive_file.h"
#include "commands.h"
#include "member_check.h"
#include "options.h"
#include "progress_line.h"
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

  ArchiveCheck check;
  {
    ProgressLine progress(!parsed.Has("quiet"));
    check = CheckArchive(file, progress, "sfxtool: testing " + file.path);
  }
  for (const MemberOutcome& member : check.members) {
    if (member.failure) {
      std::printf("FAILED  %s: %s\n", member.name.c_str(), member.failure->c_str());
    } else {
      std::printf("ok      %s\n", member.name.c_str());
    }
  }
  std::fflush(stdout);
  const std::vector<std::string> damage = DamageReports(file);
  for (const std::string& report : damage) {
    std::fprintf(stderr, "sfxtool: %s: %s\n", file.path.c_str(), report.c_str());
  }
  return check.AllGood() && damage.empty() ? kExitSuccess : kExitDamaged;
}

}  // namespace sfx
