#include "extract/expand_member.h"

#include "console/error_report.h"
#include "console/exit_status.h"
#include "console/print.h"
#include "decoders/decoder_contract.h"
#include "decoders/lzw_decoder.h"
#include "decoders/method10_decoder.h"
#include "decoders/method11_decoder.h"
#include "decoders/run_decoder.h"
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

constexpr uint8_t kLzwMaxBits = 13;

// The run-length decoder keeps its state in the run, not in the WorkArea.
uint8_t RunBlock(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount, void* state,
                 uint16_t lastFlag) {
  return RunDecode(*static_cast<RunState*>(state), input, inCount, output, outCount, lastFlag);
}

// Method 8's first packed byte is its maximum code width; the packed size is lowered past it so the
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

// Lays out the member's decoder. False once a failure has been reported; the stored method needs no
// decoder and leaves it null.
bool InitialiseDecoder(RunContext& run, uint8_t method, BlockDecoder& decoder, void*& state) {
  state = run.workArea;
  decoder = nullptr;
  switch (method) {
    case 3:
      RunReset(run.runState);
      state = &run.runState;
      decoder = RunBlock;
      return true;
    case 8: {
      uint8_t maxBits = 0;
      if (!ReadMaxBits(run, maxBits)) return false;
      LzwInit(run.workArea, maxBits, 1);
      decoder = LzwDecode;
      return true;
    }
    case 9:
      LzwInit(run.workArea, kLzwMaxBits, 0);
      decoder = LzwDecode;
      return true;
    case 10:
      Method10Init(run.workArea);
      decoder = Method10Decode;
      return true;
    case 11:
      Method11Init(run.workArea);
      decoder = Method11Decode;
      return true;
    default:
      return true;
  }
}

}  // namespace

bool IsSupportedMethod(uint8_t method) {
  return method == kStored || method == 3 || method == 8 || method == 9 || method == 10 || method == 11;
}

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
  BlockDecoder decoder = nullptr;
  if (!InitialiseDecoder(run, method, decoder, decoderState)) return 0;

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
