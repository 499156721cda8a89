#include "decoders/lzw_decoder.h"

#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/lzw_fast_loop.h"
#include "decoders/plain_bytes.h"
#include "decoders/state_copy.h"

namespace sfx {

namespace {

constexpr uint8_t kMarker = kRunMarker;

// At most one group; the input may be empty (and its address null) at the end of the data.
void CopyBytes(uint8_t* to, const uint8_t* from, uint16_t count) {
  if (count > 0) std::memcpy(to, from, count);
}

// Writes the first `count` bytes of the string that ends at stackEnd and is `depth` bytes long, whole
// words where they fit: a short string is read as the last word of the stack and moved down, and the
// bytes past it, within the room, are written over by what follows.
inline void CopyString(const uint8_t* stackEnd, uint16_t depth, uint16_t count, uint8_t* out,
                       uint16_t room) {
  const uint8_t* const from = stackEnd - depth;
  if (count >= 8) {
    for (unsigned done = 0; done < count - 8u; done += 8) std::memcpy(out + done, from + done, 8);
    std::memcpy(out + count - 8, from + count - 8, 8);
  } else if (count == depth && room >= 8) {
    uint64_t word;
    std::memcpy(&word, stackEnd - 8, sizeof word);
    word >>= 8 * (8 - depth);
    std::memcpy(out, &word, sizeof word);
  } else {
    for (unsigned i = 0; i < count; ++i) out[i] = from[i];
  }
}

// The working copy: the record, and where the call stands in the caller's input and output.
LzwWork Load(const LzwState& state, const uint8_t* input, uint16_t available, uint8_t* output,
             uint16_t room) {
  LzwWork work;
  std::memcpy(static_cast<LzwRecord*>(&work), &state.record, sizeof(LzwRecord));
  work.readPos = (work.readingCarry ? state.carry : input) + work.readOffset;
  work.nextGroupPos = input + work.nextGroupOffset;
  work.inputEnd = input + available;
  work.unconsumed = available;
  work.out = output;
  work.room = room;
  return work;
}

// Back into the record, the positions in the caller's input counted from its first unconsumed byte.
void Store(LzwState& state, LzwWork& work) {
  const uint8_t* const firstUnconsumed = work.inputEnd - work.unconsumed;
  work.readOffset = static_cast<uint16_t>(work.readPos - (work.readingCarry ? state.carry : firstUnconsumed));
  work.nextGroupOffset = static_cast<uint16_t>(work.nextGroupPos - firstUnconsumed);
  std::memcpy(&state.record, static_cast<const LzwRecord*>(&work), sizeof(LzwRecord));
}

// A group that goes on in the next input waits in the carry buffer: all of the input offered so far
// counts as consumed.
void AwaitCarry(LzwWork& work, const LzwState& state) {
  work.unconsumed = 0;
  work.readPos = state.carry;
  work.readingCarry = 1;
  work.nextGroupPos = work.inputEnd;
  work.mode = kLzwCarry;
}

// Writes as much of the run as the room holds; true when it is all out.
bool WriteRun(LzwWork& work) {
  if (work.runLeft > work.room) {
    std::memset(work.out, work.lastByte, work.room);
    work.out += work.room;
    work.runLeft = static_cast<uint16_t>(work.runLeft - work.room);
    work.room = 0;
    return false;
  }
  std::memset(work.out, work.lastByte, work.runLeft);
  work.out += work.runLeft;
  work.room = static_cast<uint16_t>(work.room - work.runLeft);
  work.runLeft = 0;
  work.markerPending = 0;
  return true;
}

}  // namespace

void LzwInit(void* workArea, uint16_t maxBits, uint16_t runStage) {
  auto& state = *static_cast<LzwState*>(workArea);
  LzwRecord record{};
  record.mode = kLzwDecode;
  record.codeWidth = kLzwFirstWidth;
  record.maxCode = kLzwFirstMaxCode;
  record.codeLimit = static_cast<uint16_t>(1u << maxBits);
  record.maxBits = maxBits;
  record.runStage = static_cast<uint8_t>(runStage);
  // The first decode step is a clear. prevCode = clear code makes an entry code that opens the
  // stream take the damaged-data path instead of a string nobody defined.
  record.curCode = kLzwClearCode;
  record.prevCode = kLzwClearCode;
  StateCopy(&state.record, &record, sizeof record);
  state.unsoundEntries = 0;
}

uint8_t LzwDecode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                  void* workArea, uint16_t lastFlag) {
  auto& state = *static_cast<LzwState*>(workArea);
  const uint16_t available = *inCount;
  LzwWork w = Load(state, input, available, output, *outCount);
  const bool lastInput = lastFlag != 0;
  uint8_t* const stackEnd = state.decodeStack + kLzwTableSize;

  for (;;) {
    switch (w.mode) {
      case kLzwDecode: {
        if (w.room == 0) {
          // Even with all input in, the rest of the current group (which may be a carried one) is
          // still to come, so only a group that cannot begin ends the member: a cut-short member
          // then gives the same bytes whatever the rooms.
          goto suspend;
        }
        if (w.curCode == kLzwClearCode) {
          w.nextFree = kLzwClearCode;
          w.codeWidth = kLzwFirstWidth;
          w.maxCode = kLzwFirstMaxCode;
          w.groupLimit = 0;
          state.unsoundEntries = 0;
          w.mode = kLzwRead;
          break;
        }
        uint16_t code = w.curCode;
        // The string's first eight bytes also gather in a register, first byte lowest, so that a
        // short string goes out without reading back the bytes just stored.
        uint64_t head = 0;
        if (code >= w.nextFree) {
          // Not yet in the dictionary: the previous string plus its own first byte. A code past the
          // next entry becomes a prefix before it is defined.
          if (code > w.nextFree) state.unsoundEntries = 1;
          stackEnd[-1 - w.stackDepth++] = w.firstByte;
          head = w.firstByte;
          code = w.prevCode;
          if (code >= w.nextFree) goto complete;
        }
        while (code >= 256) {
          // Only damaged data reach an entry not defined since the last clear, or a chain that loops
          // and would overflow the stack.
          if (code >= w.nextFree || w.stackDepth >= kLzwTableSize - 1) goto complete;
          const uint8_t suffix = state.entries[code - kLzwFirstEntry].suffixByte;
          stackEnd[-1 - w.stackDepth++] = suffix;
          head = head << 8 | suffix;
          const uint16_t prefix = state.entries[code - kLzwFirstEntry].prefixEntry;
          code = static_cast<uint16_t>(prefix + kLzwFirstEntry);
        }
        w.firstByte = static_cast<uint8_t>(code);
        stackEnd[-1 - w.stackDepth++] = w.firstByte;
        head = head << 8 | w.firstByte;
        if (w.nextFree < w.codeLimit) {
          const uint16_t entry = static_cast<uint16_t>(w.nextFree - kLzwFirstEntry);
          // One more than the previous string's; damaged data may leave that one stale.
          const uint8_t prevLength =
              w.prevCode < kLzwFirstEntry ? 1 : state.entries[w.prevCode - kLzwFirstEntry].stringLength;
          state.entries[entry].prefixEntry = static_cast<uint16_t>(w.prevCode - kLzwFirstEntry);
          state.entries[entry].suffixByte = w.firstByte;
          state.entries[entry].stringLength =
              static_cast<uint8_t>(prevLength < kLzwLengthUnknown ? prevLength + 1 : kLzwLengthUnknown);
          ++w.nextFree;
          if (w.nextFree > w.maxCode) {
            ++w.codeWidth;
            w.maxCode = w.codeWidth == w.maxBits ? w.codeLimit
                                                 : static_cast<uint16_t>((1u << w.codeWidth) - 1);
            w.groupLimit = 0;
          }
        }
        w.prevCode = w.curCode;
        if (w.stackDepth <= 8 && w.room >= 8 &&
            (!w.runStage || (!w.markerPending && FirstMarker(head) >= w.stackDepth))) {
          // Past the string the word holds zeros, within the room and written over by what follows.
          std::memcpy(w.out, &head, sizeof head);
          w.lastByte = static_cast<uint8_t>(head >> 8 * (w.stackDepth - 1));
          w.out += w.stackDepth;
          w.room = static_cast<uint16_t>(w.room - w.stackDepth);
          w.stackDepth = 0;
          w.mode = kLzwRead;
          break;
        }
        w.mode = kLzwEmit;
      }
        [[fallthrough]];
      case kLzwEmit:
        if (!w.runStage) {
          const uint16_t count = w.stackDepth < w.room ? w.stackDepth : w.room;
          CopyString(stackEnd, w.stackDepth, count, w.out, w.room);
          w.out += count;
          w.room = static_cast<uint16_t>(w.room - count);
          w.stackDepth = static_cast<uint16_t>(w.stackDepth - count);
        } else {
          while (w.stackDepth > 0 && w.room > 0) {
            if (!w.markerPending) {
              // Plain bytes go straight out up to the next marker; the last of them is what a run
              // repeats.
              const uint16_t most = w.stackDepth < w.room ? w.stackDepth : w.room;
              const uint16_t plain = CopyPlain(stackEnd, w.stackDepth, most, w.out, w.room);
              if (plain != 0) {
                w.lastByte = w.out[plain - 1];
                w.out += plain;
                w.room = static_cast<uint16_t>(w.room - plain);
                w.stackDepth = static_cast<uint16_t>(w.stackDepth - plain);
                continue;
              }
            }
            const uint8_t byte = stackEnd[-w.stackDepth--];
            if (w.markerPending) {
              if (byte == 0) {
                *w.out++ = kMarker;
                --w.room;
                w.markerPending = 0;
                continue;
              }
              w.runLeft = static_cast<uint16_t>(byte - 1);
              if (!WriteRun(w)) {
                w.mode = kLzwRun;
                goto suspend;
              }
            } else if (byte == kMarker) {
              w.markerPending = 1;
            } else {
              w.lastByte = byte;
              *w.out++ = byte;
              --w.room;
            }
          }
        }
        if (w.stackDepth > 0) goto suspend;
        w.mode = kLzwRead;
        [[fallthrough]];
      case kLzwRead:
        if (!w.readingCarry && w.room >= kLzwFastRoom) {
          w = LzwFastLoop(state, w);
          if (w.mode == kLzwDecode) break;
        }
        if (w.bitOffset >= w.groupLimit) {
          w.readPos = w.nextGroupPos;
          w.readingCarry = 0;
          w.unconsumed = static_cast<uint16_t>(w.unconsumed - w.groupBytes);
          uint16_t groupLength;
          if (w.unconsumed >= w.codeWidth) {
            groupLength = w.codeWidth;
          } else if (!lastInput) {
            // The group goes on in the next input: keep its start here.
            CopyBytes(state.carry, w.readPos, w.unconsumed);
            state.carryCount = w.unconsumed;
            AwaitCarry(w, state);
            goto suspend;
          } else if (w.unconsumed < 2) {
            goto complete;
          } else {
            groupLength = w.unconsumed;
          }
          w.nextGroupPos = w.readPos + groupLength;
          w.groupBytes = groupLength;
          w.bitOffset = 0;
          w.groupLimit = static_cast<uint16_t>(8 * groupLength - w.codeWidth + 1);
        }
        [[fallthrough]];
      case kLzwTake: {
        // Only the bytes that hold the code's bits are read: the last group may end the input.
        const uint16_t shift = w.bitOffset & 7;
        uint32_t bits = w.readPos[0] | static_cast<uint32_t>(w.readPos[1]) << 8;
        if (shift + w.codeWidth > 16) bits |= static_cast<uint32_t>(w.readPos[2]) << 16;
        w.curCode = static_cast<uint16_t>((bits >> shift) & ((1u << w.codeWidth) - 1));
        w.readPos += (shift + w.codeWidth) >> 3;
        w.bitOffset = static_cast<uint16_t>(w.bitOffset + w.codeWidth);
        w.mode = kLzwDecode;
        break;
      }
      case kLzwRun:
        if (!WriteRun(w)) goto suspend;
        w.mode = kLzwEmit;
        break;
      case kLzwCarry: {
        // Only at the start of a call: the group's rest is at the front of this input.
        const uint16_t need = static_cast<uint16_t>(w.codeWidth - state.carryCount);
        uint16_t groupLength;
        if (need <= available) {
          CopyBytes(state.carry + state.carryCount, input, need);
          w.nextGroupPos = input + need;
          w.groupBytes = need;
          groupLength = w.codeWidth;
        } else {
          CopyBytes(state.carry + state.carryCount, input, available);
          state.carryCount = static_cast<uint16_t>(state.carryCount + available);
          if (!lastInput) {
            AwaitCarry(w, state);
            goto suspend;
          }
          w.nextGroupPos = input + available;
          w.groupBytes = available;
          groupLength = state.carryCount;
          if (groupLength < 2) goto complete;
        }
        w.readPos = state.carry;
        w.readingCarry = 1;
        w.bitOffset = 0;
        w.groupLimit = static_cast<uint16_t>(8 * groupLength - w.codeWidth + 1);
        w.mode = kLzwTake;
        break;
      }
      default:
        // Not a point this decoder stops at: the WorkArea was not prepared for this member.
        goto complete;
    }
  }

complete:
  // Everything offered counts as consumed; the state is not stored, the member is over.
  *outCount = static_cast<uint16_t>(w.out - output);
  return kMemberComplete;

suspend:
  *inCount = static_cast<uint16_t>(available - w.unconsumed);
  *outCount = static_cast<uint16_t>(w.out - output);
  Store(state, w);
  return kCallAgain;
}

}  // namespace sfx
