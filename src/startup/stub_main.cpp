#include "startup/stub_main.h"

#include "archive/archive_walk.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "startup/command_tail.h"
#include "run/run_context.h"

namespace sfx {

namespace {
constexpr uint16_t kProgramBlockParagraphs = 1024;
}

uint8_t StubMain(Dos& dos, const StubFields& fields) {
  RunContext run(dos, fields);
  run.environment = dos.EnvironmentBlock();
  run.overwriteFlag = 0;
  CommandOptions options;
  ParseCommandTail(dos.CommandTail(), run.outputPrefix, kOutputPrefixSize, options);
  run.overwriteFlag = options.overwriteFlag;
  dos.ResizeProgramBlock(kProgramBlockParagraphs);
  run.exitStatus = 0;
  if (options.prefixTooLong) {
    // Cutting the name would put the files somewhere the user did not name.
    PrintLine(run, "Output directory name too long");
    RaiseExitStatus(run, kStatusMemberFailed);
    return run.exitStatus;
  }
  RunArchive(run, run.outputPrefix);
  return run.exitStatus;
}

}  // namespace sfx
