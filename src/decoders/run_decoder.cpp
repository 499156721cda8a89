#include "decoders/run_decoder.h"

#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/run_fast_loop.h"

namespace sfx {

namespace {
constexpr uint8_t kMarker = 0x90;
constexpr uint16_t kShortRun = 64;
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
    if (copies <= kShortRun && room >= kShortRun) {
      // A short run is written as whole words; the bytes past it stay within the room and are
      // written over by what follows.
      const uint64_t pattern = 0x0101010101010101u * lastByte;
      for (unsigned i = 0; i < kShortRun; i += 8) std::memcpy(out + i, &pattern, 8);
    } else {
      std::memset(out, lastByte, copies);
    }
    out += copies;
    room -= copies;
    runLeft -= copies;
  };

  if (runLeft > 0) writeRun();
  while (room > 0 && left > 0) {
    if (!markerPending && runLeft == 0 && left >= kRunFastInput && room >= kRunFastRoom) {
      RunFastLoop(input, left, out, room, lastByte);
      if (left == 0 || room == 0) break;
    }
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
      if (left > 1 && room > 1 && *input != kMarker) {
        // More plain bytes: those up to the next marker go out in one copy; the last of them is what
        // a run repeats.
        const size_t most = left < room ? left : room;
        const void* const marker = std::memchr(input, kMarker, most);
        const uint16_t plain = static_cast<uint16_t>(
            marker != nullptr ? static_cast<const uint8_t*>(marker) - input : most);
        std::memcpy(out, input, plain);
        lastByte = input[plain - 1];
        input += plain;
        left = static_cast<uint16_t>(left - plain);
        out += plain;
        room = static_cast<uint16_t>(room - plain);
      }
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
