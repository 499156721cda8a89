#include "decoders/method10_decoder.h"

#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/method10_fast_loop.h"
#include "decoders/method10_rules.h"
#include "decoders/method10_state.h"
#include "decoders/plain_bytes.h"
#include "decoders/state_copy.h"

namespace sfx {

namespace {

constexpr uint8_t kMarker = kRunMarker;

enum ResumeState : uint16_t {
  kBetweenCodes = 0,
  kFlagBit = 1,
  kFirstPiece = 2,
  kWriteString = 3,
  kWriteRun = 4,
  kMiddleByte = 5,
  kLastPiece = 6,
  // Only within a call: the working copy is handed to the fast loop, and back.
  kFastLoop = 7,
  kAfterFastLoop = 8,
};

}  // namespace

uint16_t Method10WorkSize() { return sizeof(Method10State); }

void Method10Init(void* workArea) {
  auto& state = *static_cast<Method10State*>(workArea);
  Method10Scalars& s = state.scalars;
  s.codeWidth = 1;
  s.widthLimit = 2;
  s.mode = kM10FlaggedMode;
  s.highestEntry = 0;
  s.prevCode = 0;
  s.sweepHand = 1;
  s.stackDepth = 0;
  s.entryRefCount = 0;
  s.historyPos = 0;
  s.markerPending = 0;
  s.lastByte = 0;
  s.bitPos = 0;
  s.resumeState = kBetweenCodes;
  for (uint8_t& slot : state.history) slot = 0;
}

uint8_t Method10Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag) {
  auto& state = *static_cast<Method10State*>(workArea);
  Method10Scalars stored;
  StateCopy(&stored, &state.scalars, sizeof stored);
  const uint16_t offered = *inCount;
  const uint16_t roomOnEntry = *outCount;
  const uint8_t* in = input;
  uint16_t inLeft = offered;
  uint8_t* out = output;
  uint16_t room = roomOnEntry;
  const bool inputEnds = (lastFlag & 0xFF) != 0;

load:
  // The working copy lives in locals, whose addresses never escape, so that they stay in registers
  // although every output byte is written through a pointer that could alias anything.
  uint8_t codeWidth = stored.codeWidth;
  uint16_t widthLimit = stored.widthLimit;
  uint8_t mode = stored.mode;
  uint16_t highestEntry = stored.highestEntry;
  uint16_t firstByte = stored.firstByte;
  int16_t prevCode = stored.prevCode;
  int16_t curCode = stored.curCode;
  uint16_t sweepHand = stored.sweepHand;
  uint16_t stackDepth = stored.stackDepth;
  int16_t entryRefCount = stored.entryRefCount;
  int16_t historyPos = stored.historyPos;
  uint16_t markerPending = stored.markerPending;
  uint16_t runLeft = stored.runLeft;
  uint16_t lastByte = stored.lastByte;
  int16_t bitPos = stored.bitPos;
  uint16_t flagBit = stored.flagBit;
  uint16_t bitCount = stored.bitCount;
  uint16_t resumeState = stored.resumeState;

  switch (resumeState) {
    case kFlagBit:
      goto flagBit;
    case kFirstPiece:
      goto firstPiece;
    case kWriteString:
      goto writeString;
    case kWriteRun:
      goto writeRun;
    case kMiddleByte:
      goto middleByte;
    case kLastPiece:
      goto lastPiece;
    case kAfterFastLoop:
      goto readCode;
    default:
      break;
  }

  for (;;) {
    if (room == 0) {
      if (inLeft == 0 && inputEnds) goto complete;
      resumeState = kBetweenCodes;
      goto suspend;
    }

    if (inLeft >= kM10FastInput && room >= kM10FastRoom) {
      resumeState = kFastLoop;
      goto suspend;
    }
  readCode:

    if (inLeft >= 3) {
      // A whole code (at most 1 + 13 bits behind up to 7 used ones) lies within the next three bytes:
      // take it in one step. Between codes this leaves the same bitPos and consumed bytes as the
      // piecewise reading below, which is only needed where the input may run out inside a code.
      const uint32_t window = (in[0] | (in[1] << 8) | (in[2] << 16)) >> bitPos;
      unsigned used;
      if (mode == kM10FlaggedMode) {
        flagBit = window & 1u;
        const unsigned width = flagBit ? codeWidth : 8u;
        curCode = static_cast<int16_t>((window >> 1) & ((1u << width) - 1));
        used = bitPos + 1u + width;
      } else {
        curCode = static_cast<int16_t>(window & ((1u << codeWidth) - 1));
        used = bitPos + codeWidth;
      }
      in += used >> 3;
      inLeft = static_cast<uint16_t>(inLeft - (used >> 3));
      bitPos = static_cast<int16_t>(used & 7);
      goto valueRead;
    }

    bitCount = codeWidth;
    if (mode == kM10FlaggedMode) {
    flagBit:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        resumeState = kFlagBit;
        goto suspend;
      }
      flagBit = (*in >> bitPos) & 1u;
      if (flagBit == 0) bitCount = 8;
      if (++bitPos == 8) {
        bitPos = 0;
        ++in;
        --inLeft;
      }
    }

  firstPiece:
    if (inLeft == 0) {
      if (inputEnds) goto complete;
      resumeState = kFirstPiece;
      goto suspend;
    }
    {
      const uint16_t bitsInByte = static_cast<uint16_t>(8 - bitPos);
      if (bitsInByte > bitCount) {
        curCode = static_cast<int16_t>((*in >> bitPos) & ((1u << bitCount) - 1));
        bitPos = static_cast<int16_t>(bitPos + bitCount);
        goto valueRead;
      }
      curCode = static_cast<int16_t>(*in >> bitPos);
      ++in;
      --inLeft;
      bitPos = static_cast<int16_t>(bitCount - bitsInByte);
      bitCount = bitsInByte;
    }
    if (bitPos >= 8) {
    middleByte:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        resumeState = kMiddleByte;
        goto suspend;
      }
      curCode = static_cast<int16_t>(curCode | (*in << bitCount));
      ++in;
      --inLeft;
      bitCount += 8;
      bitPos = static_cast<int16_t>(bitPos - 8);
    }
    if (bitPos > 0) {
    lastPiece:
      if (inLeft == 0) {
        if (inputEnds) goto complete;
        resumeState = kLastPiece;
        goto suspend;
      }
      curCode = static_cast<int16_t>(curCode | ((*in & ((1u << bitPos) - 1)) << bitCount));
    }

  valueRead:
    if (mode == kM10SharedMode) {
      curCode = static_cast<int16_t>(curCode - 256);
    } else if (flagBit == 0) {
      curCode = static_cast<int16_t>(-curCode - 1);
    }
    if (curCode == 0) {
      *inCount = offered;
      *outCount = static_cast<uint16_t>(roomOnEntry - room);
      return kMemberComplete;
    }

    {
      // Anything but a well-formed chain ends at the first prefix above highestEntry or when the stack
      // is one byte short of full; the string then starts with FFh.
      int16_t link = curCode;
      uint16_t depth = 0;
      uint8_t* const stackEnd = state.decodeStack + kM10StackSize;
      // The string's first eight bytes also gather in a register, last of them on top, so that a
      // short string goes out without reading back the bytes just stored.
      uint64_t head = 0;
      while (link > 0) {
        if (static_cast<uint16_t>(link) > highestEntry || depth == kMethod10EntryCount) {
          link = 0;
          break;
        }
        state.entryAge[link] = kM10AgeUsed;
        const uint8_t suffix = state.suffixByte[link];
        stackEnd[-1 - depth++] = suffix;
        head = head >> 8 | uint64_t{suffix} << 56;
        link = state.prefixCode[link];
      }
      firstByte = static_cast<uint16_t>(-link - 1);
      stackEnd[-1 - depth++] = static_cast<uint8_t>(firstByte);
      head = head >> 8 | uint64_t{static_cast<uint8_t>(firstByte)} << 56;
      stackDepth = depth;
      if (depth <= 8 && room >= 8 && !markerPending) {
        head = __builtin_bswap64(head);  // first byte lowest, zeros past the string
        if (FirstMarker(head) >= depth) {
          std::memcpy(out, &head, sizeof head);
          lastByte = static_cast<uint8_t>(head >> 8 * (depth - 1));
          out += depth;
          room = static_cast<uint16_t>(room - depth);
          stackDepth = 0;
        }
      }
    }

  writeString:
    while (stackDepth > 0) {
      if (room == 0) {
        resumeState = kWriteString;
        goto suspend;
      }
      if (!markerPending) {
        // Plain bytes go straight out up to the next marker; the last of them is what a run repeats.
        const uint16_t most = stackDepth < room ? stackDepth : room;
        const uint16_t plain =
            CopyPlain(state.decodeStack + kM10StackSize, stackDepth, most, out, room);
        if (plain == 0) {
          --stackDepth;
          markerPending = 1;
          continue;
        }
        lastByte = out[plain - 1];
        out += plain;
        room = static_cast<uint16_t>(room - plain);
        stackDepth = static_cast<uint16_t>(stackDepth - plain);
        continue;
      }
      {
        const uint8_t count = state.decodeStack[kM10StackSize - stackDepth--];
        if (count == 0) {
          *out++ = kMarker;
          --room;
          markerPending = 0;
          continue;
        }
        runLeft = static_cast<uint16_t>(count - 1);
      }
    writeRun:
      {
        const uint16_t copies = runLeft < room ? runLeft : room;
        for (uint16_t i = 0; i < copies; ++i) out[i] = static_cast<uint8_t>(lastByte);
        out += copies;
        room = static_cast<uint16_t>(room - copies);
        runLeft = static_cast<uint16_t>(runLeft - copies);
      }
      if (runLeft > 0) {
        resumeState = kWriteRun;
        goto suspend;
      }
      markerPending = 0;
    }

    // The member's first code has no previous code to make an entry from and is not counted.
    if (prevCode != 0) {
      uint8_t& slot = state.history[historyPos];
      entryRefCount = static_cast<int16_t>(entryRefCount - slot);
      slot = curCode > 0 ? 1 : 0;
      entryRefCount = static_cast<int16_t>(entryRefCount + slot);
      if (++historyPos == kMethod10HistoryLength) historyPos = 0;

      const uint8_t wantedMode = entryRefCount < kM10SharedModeThreshold ? kM10FlaggedMode : kM10SharedMode;
      if (wantedMode != mode) {
        mode = wantedMode;
        widthLimit = M10WidthLimit(codeWidth, mode);
      }

      uint16_t entry;
      if (highestEntry == kMethod10EntryCount) {
        entry = M10RecycleSweep(state.entryAge, sweepHand);
      } else {
        entry = ++highestEntry;
        if (highestEntry >= widthLimit) {
          ++codeWidth;
          widthLimit = M10WidthLimit(codeWidth, mode);
        }
      }
      state.prefixCode[entry] = prevCode;
      state.suffixByte[entry] = static_cast<uint8_t>(firstByte);
      state.entryAge[entry] = kM10AgeNew;
    }
    prevCode = curCode;
  }

suspend:
  stored.codeWidth = codeWidth;
  stored.widthLimit = widthLimit;
  stored.mode = mode;
  stored.highestEntry = highestEntry;
  stored.firstByte = firstByte;
  stored.prevCode = prevCode;
  stored.curCode = curCode;
  stored.sweepHand = sweepHand;
  stored.stackDepth = stackDepth;
  stored.entryRefCount = entryRefCount;
  stored.historyPos = historyPos;
  stored.markerPending = markerPending;
  stored.runLeft = runLeft;
  stored.lastByte = lastByte;
  stored.bitPos = bitPos;
  stored.flagBit = flagBit;
  stored.bitCount = bitCount;
  stored.resumeState = resumeState;
  if (resumeState == kFastLoop) {
    // The fast loop stops at a code boundary where the piecewise reading takes over for at least one
    // code (input or room is short, or an end code is next), or with a string to write.
    stored.resumeState =
        Method10FastLoop(state, stored, in, inLeft, out, room) ? kWriteString : kAfterFastLoop;
    goto load;
  }
  StateCopy(&state.scalars, &stored, sizeof stored);
  *inCount = static_cast<uint16_t>(offered - inLeft);
  *outCount = static_cast<uint16_t>(roomOnEntry - room);
  return kCallAgain;

complete:
  *inCount = static_cast<uint16_t>(offered - inLeft);
  *outCount = static_cast<uint16_t>(roomOnEntry - room);
  return kMemberComplete;
}

}  // namespace sfx
