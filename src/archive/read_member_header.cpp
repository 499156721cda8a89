#include "archive/read_member_header.h"

#include "archive/member_header.h"
#include "console/error_report.h"
#include "console/exit_status.h"
#include "console/print.h"

namespace sfx {

uint32_t CurrentPosition(RunContext& run, DosHandle handle) {
  return run.dos.MoveFilePointer(handle, kFromCurrent, 0).value;
}

namespace {

bool MemberFollows(const RunContext& run) { return run.header.method() != 0; }

}  // namespace

bool ReadMemberHeader(RunContext& run) {
  Dos& dos = run.dos;
  run.markerEnd = CurrentPosition(run, run.walkHandle) + 1;
  ResetHeader(run.header);
  // A short read needs no check of its own: the reset fill makes the header fail the validity test.
  DosResult read = dos.Read(run.walkHandle, run.header.bytes, kMemberHeaderSize);
  if (read.Failed()) {
    ReportDosError(run, read.error);
    return false;
  }
  if (IsValidHeader(run.header)) return MemberFollows(run);

  if (!run.quietFlag) {
    // Members inside the damage are lost, or the archive ends here short of its end marker: either
    // way the run did not expand everything the archive held.
    PrintLine(run, "Warning!  Encountered bad archive header!");
    RaiseExitStatus(run, kStatusMemberFailed);
  }
  const uint32_t scanStart = run.markerEnd;
  dos.MoveFilePointer(run.walkHandle, kFromStart, scanStart);
  for (;;) {
    uint8_t byte = 0;
    read = dos.Read(run.walkHandle, &byte, 1);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      return false;
    }
    if (read.value == 0) return false;
    if (byte != kHeaderMarker) continue;

    run.markerEnd = CurrentPosition(run, run.walkHandle);
    ResetHeader(run.header);
    run.header.marker() = kHeaderMarker;
    read = dos.Read(run.walkHandle, run.header.bytes + 1, kMemberHeaderSize - 1);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      return false;
    }
    if (!IsValidHeader(run.header)) {
      dos.MoveFilePointer(run.walkHandle, kFromStart, run.markerEnd);
      continue;
    }
    if (!run.quietFlag) {
      PrintString(run, "Skipped ");
      PrintDecimal(run, run.markerEnd - scanStart);
      PrintLine(run, " bytes.");
    }
    return MemberFollows(run);
  }
}

}  // namespace sfx
