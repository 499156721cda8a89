#include "startup/stub_main.h"

#include "archive/archive_walk.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "startup/command_tail.h"
#include "run/run_context.h"

namespace sfx {

namespace {

constexpr uint16_t kProgramBlockParagraphs = 1024;

constexpr char kUsage[] =
    "Self-extracting archive: expands the files it holds.\r\n"
    "[DIRECTORY] [/W]\r\n"
    "  DIRECTORY  where the files go (default: the current one)\r\n"
    "  /W         replace files without asking\r\n"
    "Exit status: 0 all expanded, 1 a member failed, 2 not enough memory,\r\n"
    "7 read or write error\r\n";

}  // namespace

uint8_t StubMain(Dos& dos, const StubFields& fields) {
  RunContext run(dos, fields);
  run.environment = dos.EnvironmentBlock();
  run.overwriteFlag = 0;
  run.pathAreas = dos.PathAreas();
  CommandOptions options;
  ParseCommandTail(dos.CommandTail(), run.pathAreas.prefix, run.pathAreas.room, options);
  if (options.usageWanted) {
    PrintString(run, kUsage);
    return 0;
  }
  run.overwriteFlag = options.overwriteFlag;
  dos.ResizeProgramBlock(kProgramBlockParagraphs);
  run.exitStatus = 0;
  if (options.prefixTooLong) {
    // Cutting the name would put the files somewhere the user did not name.
    PrintLine(run, "Output directory name too long");
    RaiseExitStatus(run, kStatusMemberFailed);
    return run.exitStatus;
  }
  RunArchive(run, run.pathAreas.prefix);
  return run.exitStatus;
}

}  // namespace sfx
