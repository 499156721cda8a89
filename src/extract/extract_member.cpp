#include "extract/extract_member.h"

#include <initializer_list>

#include "console/ask_yes_no.h"
#include "console/error_report.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "extract/expand_member.h"
#include "extract/output_name.h"

namespace sfx {

namespace {

constexpr uint16_t kFindAttributes = 7;  // read-only, hidden and system files; no directories

// Prefix then name, in room bytes with the NUL. False when it does not fit.
bool BuildOutputPath(const uint8_t* prefix, const uint8_t* name, uint8_t* path, uint16_t room) {
  uint16_t length = 0;
  for (const uint8_t* part : {prefix, name}) {
    for (; *part != 0; ++part) {
      if (length + 1 >= room) return false;
      path[length++] = *part;
    }
  }
  path[length] = 0;
  return true;
}

// A stored name that cannot be used as it stands is reported before the member's own messages, one
// line for each change, showing the name as it stands at that point. Control bytes are replaced
// before anything is printed, so that no message sends them to the console.
bool AcceptStoredName(RunContext& run) {
  MemberHeader& header = run.header;
  const bool replaced = ReplaceControlBytes(header);
  if (CutUnendedName(header)) {
    PrintString(run, "Name without an end, cut to ");
    PrintLine(run, header.name());
  }
  if (replaced) {
    PrintString(run, "Name with control characters, changed to ");
    PrintLine(run, header.name());
  }
  const bool reduced = DropDirectoryPart(header);
  if (!IsUsableName(header.name())) {
    PrintLine(run, "Member without a usable name, skipped.");
    RaiseExitStatus(run, kStatusMemberFailed);
    return false;
  }
  if (reduced) {
    PrintString(run, "Name with a directory part, reduced to ");
    PrintLine(run, header.name());
  }
  if (ReplaceRefusedBytes(header, run.dos.BytesNamesCannotHold(), run.dos.BytesNamesCannotEndIn())) {
    PrintString(run, "Name the system cannot hold, changed to ");
    PrintLine(run, header.name());
  }
  return true;
}

}  // namespace

void ExtractMember(RunContext& run, const uint8_t* prefix) {
  Dos& dos = run.dos;
  const uint8_t method = run.header.method();
  if (!IsSupportedMethod(method)) {
    PrintString(run, "compression type ");
    PrintDecimal(run, method);
    PrintLine(run, " not supported.");
    // Extracting nothing of a member is a failure of the run.
    RaiseExitStatus(run, kStatusMemberFailed);
    return;
  }
  if (!AcceptStoredName(run)) return;

  uint8_t* path = run.pathAreas.path;
  if (!BuildOutputPath(prefix, run.header.name(), path, run.pathAreas.room)) {
    PrintString(run, "Output path too long, skipped: ");
    PrintLine(run, run.header.name());
    RaiseExitStatus(run, kStatusMemberFailed);
    return;
  }

  uint8_t findArea[kFindAreaSize];
  uint8_t* savedArea = dos.GetDiskTransferAddress();
  dos.SetDiskTransferAddress(findArea);
  const bool exists = !dos.FindFirst(reinterpret_cast<const char*>(path), kFindAttributes).Failed();
  dos.SetDiskTransferAddress(savedArea);

  if (exists && run.overwriteFlag == 0) {
    PrintString(run, path);
    PrintString(run, " exists.  Overwrite it?");
    if (AskYesNo(run) == 0) return;
  }
  run.outputHandle = CreateOutput(run, path);
  if (run.outputHandle == kNoHandle) return;
  const uint8_t expanded = ExpandMember(run);
  dos.SetFileDateTime(run.outputHandle, run.header.date(), run.header.time());
  // Close, and delete when the expansion failed.
  dos.CloseOutput(run.outputHandle, reinterpret_cast<const char*>(path), expanded != 0);
  run.outputHandle = kNoHandle;
}

}  // namespace sfx
