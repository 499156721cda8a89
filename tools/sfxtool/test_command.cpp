#include <cstdio>
#include <string>

#include "archive_file.h"
#include "commands.h"
#include "options.h"
#include "progress_line.h"
#include "test_report.h"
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

  TestReport report;
  {
    ProgressLine progress(!parsed.Has("quiet"));
    const std::string label = "sfxtool: testing " + file.path;
    report = TestArchive(file, [&](uint64_t read, uint64_t size) { progress.ShowShare(label, read, size); });
  }
  std::fputs(report.out.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(report.err.c_str(), stderr);
  return report.status;
}

}  // namespace sfx
