#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "archive_file.h"
#include "commands.h"
#include "method_names.h"
#include "options.h"
#include "pack/cp437.h"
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

// The walk's outcome for each member, in order; a member it made no output for failed before its
// expansion.
bool ReportMembers(const ArchiveFile& file, const std::vector<int>& codes) {
  bool allGood = true;
  const std::vector<struct sfx_member_info> members = Members(file);
  for (size_t i = 0; i < members.size(); ++i) {
    const struct sfx_member_info& member = members[i];
    const char* name = member.name_utf8;
    if (codes[i] == SFX_OK) {
      std::printf("ok      %s\n", name);
      continue;
    }
    allGood = false;
    if (codes[i] == SFX_E_DAMAGED) {
      std::printf("FAILED  %s: %s\n", name, Cp437ToUtf8(sfx_member_message(file.handle(), i)).c_str());
    } else if (!IsKnownMethod(static_cast<uint8_t>(member.method))) {
      std::printf("FAILED  %s: method %u is not supported\n", name, member.method);
    } else {
      std::printf("FAILED  %s: not expanded\n", name);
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

  std::vector<int> codes(sfx_member_count(file.handle()));
  {
    struct Progress {
      ProgressLine line;
      std::string label;
    } progress{ProgressLine(!parsed.Has("quiet")), "sfxtool: testing " + file.path};
    sfx_callbacks callbacks = {&progress, nullptr, nullptr, [](void* context, uint64_t read, uint64_t size) {
                                 auto* shown = static_cast<Progress*>(context);
                                 shown->line.ShowShare(shown->label, read, size);
                               }};
    sfx_set_callbacks(file.handle(), &callbacks);
    if (sfx_test(file.handle(), codes.data()) == SFX_E_NO_MEMORY) throw std::bad_alloc();
    sfx_set_callbacks(file.handle(), nullptr);
  }

  bool allGood = ReportMembers(file, codes);
  std::fflush(stdout);
  const std::vector<std::string> damage = DamageReports(file);
  for (const std::string& report : damage) {
    std::fprintf(stderr, "sfxtool: %s: %s\n", file.path.c_str(), report.c_str());
  }
  return allGood && damage.empty() ? kExitSuccess : kExitDamaged;
}

}  // namespace sfx
