#include "extract/expand_member.h"

#include "console/error_report.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "decoders/method_table.h"
#include "extract/crc16.h"
#include "extract/progress_bar.h"

namespace sfx {

namespace {

constexpr uint16_t kFlushRoom = 500;     // write out once the free room is this or less
constexpr uint16_t kMaxRoomPerCall = 4096;

struct Expansion {
  uint8_t* outputArea;
  uint16_t fill = 0;
  uint16_t callStart = 0;
  uint16_t inputOffset = 0;
  uint16_t remaining = 0;
  uint16_t inCount = 0;
  uint16_t outCount = 0;
  uint16_t lastFlag = 0;
  uint8_t done = 0;
  uint16_t crc = 0;
  uint32_t packedRead = 0;
  uint32_t produced = 0;
  uint16_t cellsDrawn = 0;
};

// The first fill bytes of the output area to OutputHandle: 0, the DOS error code, or the short-write
// code when DOS wrote fewer bytes than asked.
uint16_t FlushOutput(RunContext& run, Expansion& expansion) {
  DosResult written = run.dos.Write(run.outputHandle, expansion.outputArea, expansion.fill);
  if (written.Failed()) return written.error;
  if (written.value != expansion.fill) return kShortWriteCode;
  expansion.fill = 0;
  return 0;
}

// A method's leading packed byte of the maximum code width; the packed size is lowered past it so the
// chunk reads end at the member's end. False once the failure has been reported.
bool ReadMaxBits(RunContext& run, uint8_t& maxBits) {
  // With no packed data at all there is no such byte: reading on would take the next header's.
  if (run.header.packedSize() == 0) {
    PrintLine(run, "CRC mismatch, file damaged.");
    RaiseExitStatus(run, kStatusMemberFailed);
    return false;
  }
  DosResult read = run.dos.Read(run.walkHandle, &maxBits, 1);
  if (read.Failed()) {
    ReportDosError(run, read.error);
    return false;
  }
  if (read.value == 0) {
    PrintLine(run, "CRC mismatch, file damaged.");
    RaiseExitStatus(run, kStatusMemberFailed);
    return false;
  }
  if (maxBits > kLzwMaxBits) {
    PrintString(run, "Packed with too many bits (");
    PrintDecimal(run, maxBits);
    PrintLine(run, ")");
    RaiseExitStatus(run, kStatusMemberFailed);
    return false;
  }
  run.header.setPackedSize(run.header.packedSize() - 1);
  return true;
}

// Lays out the member's decoder. False once a failure has been reported.
bool InitialiseDecoder(RunContext& run, const DecoderMethod& row, void*& state) {
  state = row.place == StatePlace::kRun ? static_cast<void*>(&run.runState) : run.workArea;
  uint8_t maxBits = 0;
  if (row.leadingMaxBits && !ReadMaxBits(run, maxBits)) return false;
  if (row.init != nullptr) row.init(state, &maxBits);
  return true;
}

}  // namespace

bool IsSupportedMethod(uint8_t method) { return FindDecoderMethod(method) != nullptr; }

uint8_t ExpandMember(RunContext& run) {
  Dos& dos = run.dos;
  const DecoderMethod& row = *FindDecoderMethod(run.header.method());
  const bool stored = row.decode == nullptr;
  PrintString(run, "Expanding ");
  PrintString(run, run.header.name());
  PrintString(run, " ");
  DrawProgressFrame(run);

  Expansion expansion;
  expansion.outputArea = stored ? run.inputBuffer : run.outputBuffer;
  void* decoderState = nullptr;
  if (!InitialiseDecoder(run, row, decoderState)) return 0;

  for (;;) {
    // Next chunk, never past the member's packed data.
    expansion.inputOffset = 0;
    uint32_t left = run.header.packedSize() - expansion.packedRead;
    uint16_t ask = left < run.inputBufferSize ? static_cast<uint16_t>(left) : run.inputBufferSize;
    DosResult read = dos.Read(run.walkHandle, run.inputBuffer, ask);
    if (read.Failed()) {
      ReportDosError(run, read.error);
      return 0;
    }
    expansion.remaining = static_cast<uint16_t>(read.value);
    expansion.packedRead += read.value;
    expansion.lastFlag = (read.value == 0 || expansion.packedRead == run.header.packedSize()) ? 1 : 0;

    for (;;) {
      expansion.inCount = expansion.remaining;
      if (stored) {
        expansion.fill = expansion.remaining;
        expansion.outCount = expansion.remaining;
        expansion.callStart = 0;
        if (uint16_t error = FlushOutput(run, expansion)) {
          ReportDosError(run, error);
          return 0;
        }
        expansion.done = static_cast<uint8_t>(expansion.lastFlag);
      } else {
        uint16_t room = static_cast<uint16_t>(run.outputBufferSize - expansion.fill);
        if (room <= kFlushRoom) {
          if (uint16_t error = FlushOutput(run, expansion)) {
            ReportDosError(run, error);
            return 0;
          }
          room = run.outputBufferSize;
        }
        if (room > kMaxRoomPerCall) room = kMaxRoomPerCall;
        expansion.outCount = room;
        expansion.callStart = expansion.fill;
        expansion.done = row.decode(run.inputBuffer + expansion.inputOffset, &expansion.inCount,
                                 expansion.outputArea + expansion.fill, &expansion.outCount,
                                 decoderState, expansion.lastFlag) == kMemberComplete;
        expansion.fill = static_cast<uint16_t>(expansion.fill + expansion.outCount);
        expansion.inputOffset = static_cast<uint16_t>(expansion.inputOffset + expansion.inCount);
      }
      expansion.crc = UpdateCrc(expansion.crc, expansion.outCount, expansion.outputArea + expansion.callStart);
      expansion.produced += expansion.outCount;
      ShowProgress(run, &expansion.cellsDrawn, kProgressWidth, run.header.expandedSize(), expansion.produced);
      if (expansion.done) break;
      expansion.remaining = static_cast<uint16_t>(expansion.remaining - expansion.inCount);
      if (expansion.remaining == 0) break;
    }
    if (expansion.done) break;
  }

  EraseProgress(run, expansion.cellsDrawn);
  if (expansion.crc != run.header.crc()) {
    PrintLine(run, "CRC mismatch, file damaged.");
    RaiseExitStatus(run, kStatusMemberFailed);
    return 0;
  }
  if (uint16_t error = FlushOutput(run, expansion)) {
    ReportDosError(run, error);
    return 0;
  }
  PrintLine(run, "Finished. ");
  return 1;
}

}  // namespace sfx
