#include "archive/archive_walk.h"

#include "archive/ext_records.h"
#include "archive/read_member_header.h"
#include "console/error_report.h"
#include "console/exit_status.h"
#include "extract/extract_member.h"
#include "archive/memory_buffers.h"

namespace sfx {

const uint8_t* FindOwnPath(RunContext& run) {
  if (run.dos.GetVersion().major < 3) return run.fields.selfName;
  const uint8_t* at = run.environment;
  while (!(at[0] == 0 && at[1] == 0)) ++at;
  // The two NULs, then a word that is not looked at.
  return at + 2 + 2;
}

void FirstPass(RunContext& run) {
  run.quietFlag = 1;
  while (ReadMemberHeader(run)) {
    run.dos.MoveFilePointer(run.walkHandle, kFromStart, run.markerEnd + run.header.packedSize() + kHeaderBytesAfterMarker);
  }
  run.quietFlag = 0;
  run.recordHandle = run.walkHandle;
  run.dos.MoveFilePointer(run.recordHandle, kFromStart, run.markerEnd + 1);
  run.commentIndex = 0;
  NextExtRecord(run);
  ShowComment(run);
}

void RunArchive(RunContext& run, const uint8_t* prefix) {
  if (!AllocateWorkArea(run)) return;
  run.inputBufferSize = AllocateBuffer(run, 2, run.inputBuffer);
  if (run.inputBufferSize == 0) return;
  run.outputBufferSize = AllocateBuffer(run, 1, run.outputBuffer);
  if (run.outputBufferSize == 0) return;

  const uint8_t* ownPath = FindOwnPath(run);
  DosHandle first = OpenForReading(run, ownPath);
  if (first == kNoHandle) return;
  run.walkHandle = first;
  run.dos.MoveFilePointer(run.walkHandle, kFromStart, run.fields.archiveOffset);
  FirstPass(run);

  DosHandle second = OpenForReading(run, ownPath);
  if (second == kNoHandle) return;
  run.walkHandle = second;
  uint32_t headerPosition = run.fields.archiveOffset;
  for (;;) {
    run.dos.MoveFilePointer(run.walkHandle, kFromStart, headerPosition);
    if (!ReadMemberHeader(run)) return;
    ShowComment(run);
    headerPosition = CurrentPosition(run, run.walkHandle) + run.header.packedSize();
    ExtractMember(run, prefix);
    if (run.exitStatus >= kStatusNoMemory) return;
  }
}

}  // namespace sfx
