#include "extract/expand_member.h"

#include "console/error_report.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "decoders/decoder_contract.h"
#include "decoders/method10_decoder.h"
#include "extract/crc16.h"
#include "extract/progress_bar.h"

namespace sfx {

namespace {

constexpr uint8_t kStored = 2;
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

// Lays out the member's decoder; null for the stored method, which needs none.
BlockDecoder InitialiseDecoder(RunContext& run, uint8_t method, void*& state) {
  state = run.workArea;
  switch (method) {
    case 10:
      Method10Init(run.workArea);
      return Method10Decode;
    default:
      return nullptr;
  }
}

}  // namespace

bool IsSupportedMethod(uint8_t method) { return method == kStored || method == 10; }

uint8_t ExpandMember(RunContext& run) {
  Dos& dos = run.dos;
  const uint8_t method = run.header.method();
  PrintString(run, "Expanding ");
  PrintString(run, run.header.name());
  PrintString(run, " ");
  DrawProgressFrame(run);

  Expansion expansion;
  expansion.outputArea = method == kStored ? run.inputBuffer : run.outputBuffer;
  void* decoderState = nullptr;
  const BlockDecoder decoder = InitialiseDecoder(run, method, decoderState);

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
      if (method == kStored) {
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
        expansion.done = decoder(run.inputBuffer + expansion.inputOffset, &expansion.inCount,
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
