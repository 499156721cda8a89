#include "decoders/method10_decoder.h"

#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/method10_fast_loop.h"
#include "decoders/method10_rules.h"
#include "decoders/method10_state.h"
#include "decoders/plain_bytes.h"

namespace sfx {

namespace {

constexpr uint8_t kMarker = kRunMarker;

// Writes as much of the run as the room holds; true when it is all out.
bool WriteRun(Method10Work& work) {
  const uint16_t copies = work.runLeft < work.room ? work.runLeft : work.room;
  for (uint16_t i = 0; i < copies; ++i) work.out[i] = static_cast<uint8_t>(work.lastByte);
  work.out += copies;
  work.room = static_cast<uint16_t>(work.room - copies);
  work.runLeft = static_cast<uint16_t>(work.runLeft - copies);
  if (work.runLeft > 0) return false;
  work.markerPending = 0;
  return true;
}

}  // namespace

void Method10Init(void* workArea) {
  auto& state = *static_cast<Method10State*>(workArea);
  Method10Scalars& s = state.scalars;
  s.codeWidth = 1;
  s.widthLimit = 2;
  s.codingMode = kM10FlaggedMode;
  s.highestEntry = 0;
  s.prevCode = 0;
  s.sweepHand = 1;
  s.stackDepth = 0;
  s.entryRefCount = 0;
  s.historyPos = 0;
  s.markerPending = 0;
  s.lastByte = 0;
  s.bitPos = 0;
  s.mode = kM10BetweenCodes;
  for (uint8_t& slot : state.history) slot = 0;
}

uint8_t Method10Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag) {
  auto& state = *static_cast<Method10State*>(workArea);
  const uint16_t offered = *inCount;
  const uint16_t roomOnEntry = *outCount;
  const bool inputEnds = (lastFlag & 0xFF) != 0;
  Method10Work w;
  std::memcpy(static_cast<Method10Scalars*>(&w), &state.scalars, sizeof(Method10Scalars));
  w.in = input;
  w.inLeft = offered;
  w.out = output;
  w.room = roomOnEntry;

  for (;;) {
    switch (w.mode) {
      // The pieces of a code whose bits the input may end within.
      case kM10FlagBit:
        if (w.inLeft == 0) {
          if (inputEnds) goto complete;
          goto suspend;
        }
        w.flagBit = (*w.in >> w.bitPos) & 1u;
        if (w.flagBit == 0) w.bitCount = 8;
        if (++w.bitPos == 8) {
          w.bitPos = 0;
          ++w.in;
          --w.inLeft;
        }
        w.mode = kM10FirstPiece;
        [[fallthrough]];
      case kM10FirstPiece: {
        if (w.inLeft == 0) {
          if (inputEnds) goto complete;
          goto suspend;
        }
        const uint16_t bitsInByte = static_cast<uint16_t>(8 - w.bitPos);
        if (bitsInByte > w.bitCount) {
          w.curCode = static_cast<int16_t>((*w.in >> w.bitPos) & ((1u << w.bitCount) - 1));
          w.bitPos = static_cast<int16_t>(w.bitPos + w.bitCount);
          w.mode = kM10CodeRead;
          break;
        }
        w.curCode = static_cast<int16_t>(*w.in >> w.bitPos);
        ++w.in;
        --w.inLeft;
        w.bitPos = static_cast<int16_t>(w.bitCount - bitsInByte);
        w.bitCount = bitsInByte;
        w.mode = w.bitPos >= 8 ? kM10MiddleByte : w.bitPos > 0 ? kM10LastPiece : kM10CodeRead;
        break;
      }
      case kM10MiddleByte:
        if (w.inLeft == 0) {
          if (inputEnds) goto complete;
          goto suspend;
        }
        w.curCode = static_cast<int16_t>(w.curCode | (*w.in << w.bitCount));
        ++w.in;
        --w.inLeft;
        w.bitCount += 8;
        w.bitPos = static_cast<int16_t>(w.bitPos - 8);
        w.mode = w.bitPos > 0 ? kM10LastPiece : kM10CodeRead;
        break;
      case kM10LastPiece:
        if (w.inLeft == 0) {
          if (inputEnds) goto complete;
          goto suspend;
        }
        w.curCode = static_cast<int16_t>(w.curCode | ((*w.in & ((1u << w.bitPos) - 1)) << w.bitCount));
        w.mode = kM10CodeRead;
        break;

      case kM10BetweenCodes:
        if (w.room == 0) {
          if (w.inLeft == 0 && inputEnds) goto complete;
          goto suspend;
        }
        if (w.inLeft >= kM10FastInput && w.room >= kM10FastRoom) {
          // It stops at a code boundary where the piecewise reading takes over for at least one code
          // (input or room is short, or an end code is next), or with a string to write.
          Method10FastLoop(state, w);
          break;
        }
        [[fallthrough]];
      case kM10ReadCode:
        if (w.inLeft < 3) {
          w.bitCount = w.codeWidth;
          w.mode = w.codingMode == kM10FlaggedMode ? kM10FlagBit : kM10FirstPiece;
          break;
        }
        {
          // A whole code (at most 1 + 13 bits behind up to 7 used ones) lies within the next three
          // bytes: take it in one step. Between codes this leaves the same bitPos and consumed bytes
          // as the piecewise reading, which is only needed where the input may run out inside a code.
          const uint32_t window = (w.in[0] | (w.in[1] << 8) | (w.in[2] << 16)) >> w.bitPos;
          unsigned used;
          if (w.codingMode == kM10FlaggedMode) {
            w.flagBit = window & 1u;
            const unsigned width = w.flagBit ? w.codeWidth : 8u;
            w.curCode = static_cast<int16_t>((window >> 1) & ((1u << width) - 1));
            used = w.bitPos + 1u + width;
          } else {
            w.curCode = static_cast<int16_t>(window & ((1u << w.codeWidth) - 1));
            used = w.bitPos + w.codeWidth;
          }
          w.in += used >> 3;
          w.inLeft = static_cast<uint16_t>(w.inLeft - (used >> 3));
          w.bitPos = static_cast<int16_t>(used & 7);
        }
        [[fallthrough]];
      case kM10CodeRead: {
        if (w.codingMode == kM10SharedMode) {
          w.curCode = static_cast<int16_t>(w.curCode - 256);
        } else if (w.flagBit == 0) {
          w.curCode = static_cast<int16_t>(-w.curCode - 1);
        }
        if (w.curCode == 0) {
          // The end code: whatever follows it is taken too.
          w.inLeft = 0;
          goto complete;
        }
        // Anything but a well-formed chain ends at the first prefix above highestEntry or when the
        // stack is one byte short of full; the string then starts with FFh.
        int16_t link = w.curCode;
        uint16_t depth = 0;
        uint8_t* const stackEnd = state.decodeStack + kM10StackSize;
        // The string's first eight bytes also gather in a register, the first byte lowest and zeros
        // past the string, so that a short string goes out without reading back the bytes just
        // stored. Each byte comes in from below: no byte swap, an instruction a 386 lacks.
        uint64_t head = 0;
        while (link > 0) {
          if (static_cast<uint16_t>(link) > w.highestEntry || depth == kMethod10EntryCount) {
            link = 0;
            break;
          }
          state.entryAge[link] = kM10AgeUsed;
          const uint8_t suffix = state.suffixByte[link];
          stackEnd[-1 - depth++] = suffix;
          head = head << 8 | suffix;
          link = state.prefixCode[link];
        }
        w.firstByte = static_cast<uint16_t>(-link - 1);
        stackEnd[-1 - depth++] = static_cast<uint8_t>(w.firstByte);
        head = head << 8 | static_cast<uint8_t>(w.firstByte);
        w.stackDepth = depth;
        if (depth <= 8 && w.room >= 8 && !w.markerPending) {
          if (FirstMarker(head) >= depth) {
            std::memcpy(w.out, &head, sizeof head);
            w.lastByte = static_cast<uint8_t>(head >> 8 * (depth - 1));
            w.out += depth;
            w.room = static_cast<uint16_t>(w.room - depth);
            w.stackDepth = 0;
          }
        }
        w.mode = kM10WriteString;
      }
        [[fallthrough]];
      case kM10WriteString:
        while (w.stackDepth > 0) {
          if (w.room == 0) goto suspend;
          if (!w.markerPending) {
            // Plain bytes go straight out up to the next marker; the last of them is what a run
            // repeats.
            const uint16_t most = w.stackDepth < w.room ? w.stackDepth : w.room;
            const uint16_t plain =
                CopyPlain(state.decodeStack + kM10StackSize, w.stackDepth, most, w.out, w.room);
            if (plain == 0) {
              --w.stackDepth;
              w.markerPending = 1;
              continue;
            }
            w.lastByte = w.out[plain - 1];
            w.out += plain;
            w.room = static_cast<uint16_t>(w.room - plain);
            w.stackDepth = static_cast<uint16_t>(w.stackDepth - plain);
            continue;
          }
          const uint8_t count = state.decodeStack[kM10StackSize - w.stackDepth--];
          if (count == 0) {
            *w.out++ = kMarker;
            --w.room;
            w.markerPending = 0;
            continue;
          }
          w.runLeft = static_cast<uint16_t>(count - 1);
          if (!WriteRun(w)) {
            w.mode = kM10WriteRun;
            goto suspend;
          }
        }

        // The member's first code has no previous code to make an entry from and is not counted.
        if (w.prevCode != 0) {
          uint8_t& slot = state.history[w.historyPos];
          w.entryRefCount = static_cast<int16_t>(w.entryRefCount - slot);
          slot = w.curCode > 0 ? 1 : 0;
          w.entryRefCount = static_cast<int16_t>(w.entryRefCount + slot);
          if (++w.historyPos == kMethod10HistoryLength) w.historyPos = 0;

          const uint8_t wantedMode =
              w.entryRefCount < kM10SharedModeThreshold ? kM10FlaggedMode : kM10SharedMode;
          if (wantedMode != w.codingMode) {
            w.codingMode = wantedMode;
            w.widthLimit = M10WidthLimit(w.codeWidth, w.codingMode);
          }

          uint16_t entry;
          if (w.highestEntry == kMethod10EntryCount) {
            entry = M10RecycleSweep(state.entryAge, w.sweepHand);
          } else {
            entry = ++w.highestEntry;
            if (w.highestEntry >= w.widthLimit) {
              ++w.codeWidth;
              w.widthLimit = M10WidthLimit(w.codeWidth, w.codingMode);
            }
          }
          state.prefixCode[entry] = w.prevCode;
          state.suffixByte[entry] = static_cast<uint8_t>(w.firstByte);
          state.entryAge[entry] = kM10AgeNew;
        }
        w.prevCode = w.curCode;
        w.mode = kM10BetweenCodes;
        break;
      case kM10WriteRun:
        if (!WriteRun(w)) goto suspend;
        w.mode = kM10WriteString;
        break;
      default:
        // Not a point this decoder stops at: the WorkArea was not prepared for this member.
        goto complete;
    }
  }

suspend:
  std::memcpy(&state.scalars, static_cast<const Method10Scalars*>(&w), sizeof(Method10Scalars));
  *inCount = static_cast<uint16_t>(offered - w.inLeft);
  *outCount = static_cast<uint16_t>(roomOnEntry - w.room);
  return kCallAgain;

complete:
  *inCount = static_cast<uint16_t>(offered - w.inLeft);
  *outCount = static_cast<uint16_t>(roomOnEntry - w.room);
  return kMemberComplete;
}

}  // namespace sfx
