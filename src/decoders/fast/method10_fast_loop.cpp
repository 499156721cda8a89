#include "decoders/method10_fast_loop.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "decoders/method10_rules.h"
#include "decoders/plain_bytes.h"

namespace sfx {

// A code is taken from one word of input. A string gathers in two registers as well as on the stack,
// so that a string of up to sixteen bytes goes out in two words without reading back the bytes just
// stored; the bytes written past it are written over by what follows, within the room.
void Method10FastLoop(Method10State& state, Method10Work& work) {
  unsigned codeWidth = work.codeWidth;
  unsigned widthLimit = work.widthLimit;
  unsigned mode = work.codingMode;
  unsigned highestEntry = work.highestEntry;
  unsigned firstByte = work.firstByte;
  int prevCode = work.prevCode;
  int code = work.curCode;
  uint16_t sweepHand = work.sweepHand;
  int entryRefCount = work.entryRefCount;
  unsigned historyPos = static_cast<uint16_t>(work.historyPos);
  unsigned markerPending = work.markerPending;
  uint8_t lastByte = static_cast<uint8_t>(work.lastByte);
  unsigned bitPos = static_cast<unsigned>(work.bitPos);
  uint16_t depth = 0;
  bool stringDue = false;

  const uint8_t* in = work.in;
  const uint8_t* const inEnd = in + work.inLeft;
  uint8_t* out = work.out;
  uint8_t* const outEnd = out + work.room;
  uint8_t* const stackEnd = state.decodeStack + kM10StackSize;

  while (inEnd - in >= kM10FastInput && outEnd - out >= kM10FastRoom) {
    uint64_t window;
    std::memcpy(&window, in, sizeof window);
    window >>= bitPos;
    unsigned used;
    if (mode == kM10FlaggedMode) {
      const bool entryCode = window & 1u;
      const unsigned width = entryCode ? codeWidth : 8u;
      const int value = static_cast<int>((window >> 1) & ((1u << width) - 1));
      code = entryCode ? value : -value - 1;
      used = bitPos + 1u + width;
    } else {
      code = static_cast<int>(window & ((1u << codeWidth) - 1)) - 256;
      used = bitPos + codeWidth;
    }
    if (code == 0) break;  // the end code is left to the piecewise loop, which ends the member
    in += used >> 3;
    bitPos = used & 7;

    if (code < 0) {
      firstByte = static_cast<unsigned>(-code - 1);
      const uint8_t byte = static_cast<uint8_t>(firstByte);
      if (byte != kRunMarker && !markerPending) {
        *out++ = byte;
        lastByte = byte;
      } else if (!markerPending) {
        markerPending = 1;
      } else {
        // The count after a marker: none stands for the marker byte itself, more for a run that
        // repeats the last byte, which the room surely holds up to sixteen times.
        markerPending = 0;
        if (byte == 0) {
          *out++ = kRunMarker;
        } else if (byte <= 17) {
          const uint64_t copies = kLowBytes * lastByte;
          std::memcpy(out, &copies, sizeof copies);
          std::memcpy(out + 8, &copies, sizeof copies);
          out += byte - 1u;
        } else {
          stackEnd[-1] = byte;
          depth = 1;
          markerPending = 1;
        }
      }
    } else {
      // The walk stops as the piecewise loop's does: at a prefix above highestEntry, or with the
      // stack one byte short of full.
      int16_t link = static_cast<int16_t>(code);
      uint64_t head = 0;  // the string's first eight bytes, the first on top
      uint64_t tail = 0;  // its next eight
      while (link > 0) {
        if (static_cast<unsigned>(link) > highestEntry || depth == kMethod10EntryCount) {
          link = 0;
          break;
        }
        state.entryAge[link] = kM10AgeUsed;
        const uint8_t suffix = state.suffixByte[link];
        stackEnd[-1 - depth++] = suffix;
        tail = tail >> 8 | head << 56;
        head = head >> 8 | uint64_t{suffix} << 56;
        link = state.prefixCode[link];
      }
      firstByte = static_cast<unsigned>(-link - 1);
      const uint8_t first = static_cast<uint8_t>(firstByte);
      stackEnd[-1 - depth++] = first;
      tail = tail >> 8 | head << 56;
      head = head >> 8 | uint64_t{first} << 56;
      if (depth <= 16) {
        // First byte lowest, zeros past the string, and zeros are no markers.
        head = __builtin_bswap64(head);
        tail = __builtin_bswap64(tail);
        if (!markerPending && FirstMarker(head) == 8 && FirstMarker(tail) == 8) {
          std::memcpy(out, &head, sizeof head);
          std::memcpy(out + 8, &tail, sizeof tail);
          out += depth;
          lastByte = out[-1];
          depth = 0;
        } else {
          // A short string with markers goes through the run stage a byte at a time from the
          // registers, as far as the room holds; what is left is on the stack.
          uint64_t bytes = head;
          unsigned taken = 0;
          while (depth > 0) {
            const uint8_t byte = static_cast<uint8_t>(bytes);
            const size_t room = static_cast<size_t>(outEnd - out);
            if (markerPending) {
              if (byte == 0) {
                if (room == 0) break;
                *out++ = kRunMarker;
              } else {
                if (byte - 1u > room) break;
                std::memset(out, lastByte, byte - 1u);
                out += byte - 1u;
              }
              markerPending = 0;
            } else if (byte == kRunMarker) {
              markerPending = 1;
            } else {
              if (room == 0) break;
              *out++ = byte;
              lastByte = byte;
            }
            --depth;
            bytes = ++taken == 8 ? tail : bytes >> 8;
          }
        }
      }
    }

    // The rest of the string through the run stage, as far as the room surely holds each step.
    while (depth > 0) {
      const uint16_t room = static_cast<uint16_t>(outEnd - out);
      if (!markerPending) {
        const uint16_t plain = CopyPlain(stackEnd, depth, std::min(depth, room), out, room);
        if (plain == 0) {
          if (room == 0) break;
          --depth;
          markerPending = 1;
          continue;
        }
        lastByte = out[plain - 1];
        out += plain;
        depth = static_cast<uint16_t>(depth - plain);
        continue;
      }
      const uint8_t count = stackEnd[-depth];
      if (count == 0) {
        if (room == 0) break;
        *out++ = kRunMarker;
      } else {
        if (count - 1u > room) break;
        std::memset(out, lastByte, count - 1u);
        out += count - 1u;
      }
      --depth;
      markerPending = 0;
    }
    if (depth > 0) {
      stringDue = true;
      break;
    }

    // The member's first code has no previous code to make an entry from and is not counted.
    if (prevCode != 0) {
      uint8_t& slot = state.history[historyPos];
      const uint8_t entryCode = code > 0 ? 1 : 0;
      entryRefCount = entryRefCount - slot + entryCode;
      slot = entryCode;
      historyPos = historyPos == kMethod10HistoryLength - 1 ? 0 : historyPos + 1;

      const unsigned wantedMode = entryRefCount < kM10SharedModeThreshold ? kM10FlaggedMode : kM10SharedMode;
      if (wantedMode != mode) {
        mode = wantedMode;
        widthLimit = M10WidthLimit(static_cast<uint8_t>(codeWidth), static_cast<uint8_t>(mode));
      }

      uint16_t entry;
      if (highestEntry == kMethod10EntryCount) {
        // Most sweeps end within the eight entries after the hand.
        entry = 0;
        if (sweepHand <= kMethod10EntryCount - 8) {
          uint8_t* const next = state.entryAge + sweepHand + 1;
          uint64_t ages;
          std::memcpy(&ages, next, sizeof ages);
          const uint64_t ones = M10AgeOnes(ages);
          if (ones != 0) {
            const unsigned before = static_cast<unsigned>(std::countr_zero(ones)) / 8;
            ages -= kLowBytes & ((uint64_t{1} << 8 * before) - 1);
            std::memcpy(next, &ages, sizeof ages);
            sweepHand = static_cast<uint16_t>(sweepHand + 1 + before);
            entry = sweepHand;
          }
        }
        if (entry == 0) entry = M10RecycleSweep(state.entryAge, sweepHand);
      } else {
        entry = static_cast<uint16_t>(++highestEntry);
        if (highestEntry >= widthLimit) {
          ++codeWidth;
          widthLimit = M10WidthLimit(static_cast<uint8_t>(codeWidth), static_cast<uint8_t>(mode));
        }
      }
      state.prefixCode[entry] = static_cast<int16_t>(prevCode);
      state.suffixByte[entry] = static_cast<uint8_t>(firstByte);
      state.entryAge[entry] = kM10AgeNew;
    }
    prevCode = code;
  }

  work.codeWidth = static_cast<uint8_t>(codeWidth);
  work.widthLimit = static_cast<uint16_t>(widthLimit);
  work.codingMode = static_cast<uint8_t>(mode);
  work.highestEntry = static_cast<uint16_t>(highestEntry);
  work.firstByte = static_cast<uint16_t>(firstByte);
  work.prevCode = static_cast<int16_t>(prevCode);
  work.curCode = static_cast<int16_t>(code);
  work.sweepHand = sweepHand;
  work.stackDepth = depth;
  work.entryRefCount = static_cast<int16_t>(entryRefCount);
  work.historyPos = static_cast<int16_t>(historyPos);
  work.markerPending = static_cast<uint16_t>(markerPending);
  work.lastByte = lastByte;
  work.bitPos = static_cast<int16_t>(bitPos);
  work.in = in;
  work.inLeft = static_cast<uint16_t>(inEnd - in);
  work.out = out;
  work.room = static_cast<uint16_t>(outEnd - out);
  work.mode = stringDue ? kM10WriteString : kM10ReadCode;
}

}  // namespace sfx
