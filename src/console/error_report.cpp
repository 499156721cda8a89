#include "console/error_report.h"

#include "console/exit_status.h"
#include "console/print.h"

namespace sfx {

namespace {

struct ErrorRow {
  uint8_t code;
  const char* text;
};

// Searched in order; the row of code 0 ends the table and answers every code not listed.
constexpr ErrorRow kErrorTable[] = {
    {15, "Invalid drive"},
    {100, "Disk read error"},
    {101, "Disk full or write error"},
    {0, "Disk Error"},
};

DosHandle HandleOrReport(RunContext& run, const DosResult& result, const uint8_t* path) {
  if (!result.Failed()) return static_cast<DosHandle>(result.value);
  if (result.error < 6) {
    PrintString(run, "Could not open ");
    PrintLine(run, path);
    // A file that could not be opened is a failure of the run, not a success.
    RaiseExitStatus(run, kStatusMemberFailed);
  } else {
    ReportDosError(run, result.error);
  }
  return kNoHandle;
}

}  // namespace

void ReportDosError(RunContext& run, uint16_t code) {
  run.exitStatus = kStatusDosError;
  const uint8_t low = static_cast<uint8_t>(code);
  for (const ErrorRow& row : kErrorTable) {
    if (row.code == low || row.code == 0) {
      PrintLine(run, row.text);
      return;
    }
  }
}

DosHandle OpenForReading(RunContext& run, const uint8_t* path) {
  return HandleOrReport(run, run.dos.Open(reinterpret_cast<const char*>(path), 0), path);
}

DosHandle CreateOutput(RunContext& run, const uint8_t* path) {
  return HandleOrReport(run, run.dos.Create(reinterpret_cast<const char*>(path), 0), path);
}

}  // namespace sfx
