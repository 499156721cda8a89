#include "decoders/run_decoder.h"

#include <cstring>

#include "decoders/decoder_contract.h"

namespace sfx {

namespace {
constexpr uint8_t kMarker = 0x90;
}

void RunReset(RunState& state) {
  state.markerPending = 0;
  state.runLeft = 0;
}

uint8_t RunDecode(RunState& state, const uint8_t* input, uint16_t* inCount, uint8_t* output,
                  uint16_t* outCount, uint16_t lastFlag) {
  uint16_t left = *inCount;
  uint16_t room = *outCount;
  uint8_t* out = output;
  uint16_t markerPending = state.markerPending;
  uint16_t runLeft = state.runLeft;
  uint8_t lastByte = static_cast<uint8_t>(state.lastByte);

  // A run cut short by the room is finished before any further input byte is taken.
  auto writeRun = [&] {
    uint16_t copies = runLeft < room ? runLeft : room;
    std::memset(out, lastByte, copies);
    out += copies;
    room -= copies;
    runLeft -= copies;
  };

  if (runLeft > 0) writeRun();
  while (room > 0 && left > 0) {
    uint8_t byte = *input++;
    --left;
    if (markerPending) {
      markerPending = 0;
      if (byte == 0) {
        *out++ = kMarker;
        --room;
      } else {
        runLeft = static_cast<uint16_t>(byte - 1);
        writeRun();
      }
    } else if (byte == kMarker) {
      markerPending = 1;
    } else {
      lastByte = byte;
      *out++ = byte;
      --room;
    }
  }

  *inCount = static_cast<uint16_t>(*inCount - left);
  *outCount = static_cast<uint16_t>(out - output);
  state.markerPending = markerPending;
  state.runLeft = runLeft;
  state.lastByte = lastByte;
  // A marker that is the very last packed byte has no count and is dropped.
  return (left == 0 && (lastFlag & 0xFF) != 0 && runLeft == 0) ? kMemberComplete : kCallAgain;
}

}  // namespace sfx
