#include "archive/ext_records.h"

#include "archive/read_member_header.h"
#include "console/error_report.h"
#include "console/print.h"

namespace sfx {

namespace {

// After a damaged record, scans for the next FEh byte with seven bytes behind it. Such a candidate
// is not trusted: text inside a comment can look like a record header as easily as a real one, so
// every candidate is passed over and the stream ends at the first damaged record.
void ResynchroniseRecords(RunContext& run) {
  Dos& dos = run.dos;
  PrintLine(run, "Warning!  Encountered bad archive header!");
  dos.MoveFilePointer(run.recordHandle, kFromStart, run.markerEnd);
  for (;;) {
    uint8_t byte = 0;
    DosResult read = dos.Read(run.recordHandle, &byte, 1);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      return;
    }
    if (read.value == 0) return;
    if (byte != kRecordMarker) continue;
    run.markerEnd = CurrentPosition(run, run.recordHandle);
    run.record.bytes[0] = kRecordMarker;
    read = dos.Read(run.recordHandle, run.record.bytes + 1, kExtRecordHeaderSize - 1);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      return;
    }
    if (read.value < kExtRecordHeaderSize - 1) return;
    dos.MoveFilePointer(run.recordHandle, kFromStart, run.markerEnd);
  }
}

}  // namespace

void NextExtRecord(RunContext& run) {
  Dos& dos = run.dos;
  for (;;) {
    run.markerEnd = CurrentPosition(run, run.recordHandle) + 1;
    run.recordPending = false;
    DosResult read = dos.Read(run.recordHandle, run.record.bytes, kExtRecordHeaderSize);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      return;
    }
    if (read.value < kExtRecordHeaderSize) return;
    if (run.record.marker() != kRecordMarker) {
      ResynchroniseRecords(run);
      return;
    }
    if (run.record.type() == kRecordTypeEnd) return;
    if (run.record.type() == kRecordTypeComment) {
      run.recordPending = true;
      run.recordRemaining = run.record.length();
      return;
    }
    // A length of 2^31 or more would be a step backwards for the signed move and could return to
    // this very record: no file holds that much, so the stream ends.
    if (run.record.length() > 0x7FFFFFFF) return;
    dos.MoveFilePointer(run.recordHandle, kFromCurrent, run.record.length());
  }
}

void ShowComment(RunContext& run) {
  const uint16_t index = run.commentIndex++;
  if (!run.recordPending || run.record.memberIndex() != index) return;
  while (run.recordRemaining != 0) {
    uint16_t chunk = static_cast<uint16_t>(run.inputBufferSize - 1);
    if (run.recordRemaining < chunk) chunk = static_cast<uint16_t>(run.recordRemaining);
    DosResult read = run.dos.Read(run.recordHandle, run.inputBuffer, chunk);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      // No line end and no further record: the later comments are not shown.
      run.recordPending = false;
      return;
    }
    if (read.value == 0) break;
    run.inputBuffer[read.value] = 0;
    run.recordRemaining -= read.value;
    PrintString(run, run.inputBuffer);
  }
  PrintString(run, "\r\n");
  NextExtRecord(run);
}

}  // namespace sfx
