#include "decoders/lzw_decoder.h"

#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/lzw_fast_loop.h"
#include "decoders/plain_bytes.h"
#include "decoders/state_copy.h"

namespace sfx {

namespace {

constexpr uint8_t kMarker = kRunMarker;

uint32_t StoredPosition(uint32_t area, uint16_t offset) { return area << 16 | offset; }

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

}  // namespace

void LzwInit(void* workArea, uint16_t maxBits, uint16_t runStage) {
  auto& state = *static_cast<LzwState*>(workArea);
  LzwRecord record{};
  record.codeWidth = kLzwFirstWidth;
  record.maxCode = kLzwFirstMaxCode;
  record.codeLimit = static_cast<uint16_t>(1u << maxBits);
  record.runFlag = static_cast<uint8_t>(runStage);
  // The first decode step is a clear. prevCode = clear code makes an entry code that opens the
  // stream take the damaged-data path instead of a string nobody defined.
  record.curCode = kLzwClearCode;
  record.prevCode = kLzwClearCode;
  StateCopy(&state.record, &record, sizeof record);
  state.resumeState = kLzwResumeStart;
  state.maxBits = maxBits;
  state.unsoundEntries = 0;
}

uint8_t LzwDecode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                  void* workArea, uint16_t lastFlag) {
  auto& state = *static_cast<LzwState*>(workArea);
  LzwRecord work;
  StateCopy(&work, &state.record, sizeof work);

  const uint16_t available = *inCount;
  uint16_t unconsumed = available;
  uint16_t room = *outCount;
  uint8_t* out = output;
  const bool lastInput = lastFlag != 0;

  uint16_t stackDepth = work.stackDepth;
  uint8_t firstByte = static_cast<uint8_t>(work.firstByte);
  uint16_t curCode = work.curCode;
  uint16_t prevCode = work.prevCode;
  uint8_t lastByte = static_cast<uint8_t>(work.lastByte);
  const bool runStage = work.runFlag != 0;
  uint16_t runLeft = work.runLeft;
  uint16_t markerPending = work.markerPending;
  uint16_t codeWidth = work.codeWidth;
  uint16_t maxCode = work.maxCode;
  const uint16_t codeLimit = work.codeLimit;
  const uint16_t maxBits = state.maxBits;
  uint16_t groupLimit = work.groupLimit;
  uint16_t bitOffset = work.bitOffset;
  uint16_t nextFree = work.nextFree;
  uint16_t groupBytes = work.groupBytes;
  uint16_t resume = state.resumeState;

  uint8_t* const stackEnd = state.decodeStack + kLzwTableSize;
  const uint8_t* readPos = nullptr;
  const uint8_t* nextGroupPos = nullptr;
  bool readingCarry = false;
  // Declared here because the resume points jump into the middle of the work below.
  uint16_t groupLength;
  uint16_t need;
  uint16_t shift;
  uint32_t bits;
  uint16_t consumed;
  const uint8_t* firstUnconsumed;
  uint8_t byte;

  switch (resume) {
    case kLzwResumeStart:
      nextGroupPos = input;
      goto mainLoop;
    case kLzwResumeCarry:
      goto carry;
    default:
      // The current group begins at the first byte offered (or lies in the carry buffer).
      readingCarry = (work.readPos >> 16) == kInCarryBuffer;
      readPos = (readingCarry ? state.carry : input) + (work.readPos & 0xFFFF);
      nextGroupPos = input + (work.nextGroupPos & 0xFFFF);
      if (resume == kLzwResumeEmit) goto emit;
      if (resume == kLzwResumeRun) goto continueRun;
      goto mainLoop;
  }

mainLoop:
  for (;;) {
    if (room == 0) {
      // A code has been taken and waits in curCode. Even with all input in, the rest of the current
      // group (which may be a carried one) is still to come, so only a group that cannot begin ends
      // the member: a cut-short member then gives the same bytes whatever the rooms.
      resume = kLzwResumeCode;
      goto suspend;
    }

    if (curCode == kLzwClearCode) {
      nextFree = kLzwClearCode;
      codeWidth = kLzwFirstWidth;
      maxCode = kLzwFirstMaxCode;
      groupLimit = 0;
      state.unsoundEntries = 0;
      goto read;
    }
    {
      uint16_t code = curCode;
      // The string's first eight bytes also gather in a register, first byte lowest, so that a
      // short string goes out without reading back the bytes just stored.
      uint64_t head = 0;
      if (code >= nextFree) {
        // Not yet in the dictionary: the previous string plus its own first byte. A code past the
        // next entry becomes a prefix before it is defined.
        if (code > nextFree) state.unsoundEntries = 1;
        stackEnd[-1 - stackDepth++] = firstByte;
        head = firstByte;
        code = prevCode;
        if (code >= nextFree) goto complete;
      }
      while (code >= 256) {
        // Only damaged data reach an entry not defined since the last clear, or a chain that loops
        // and would overflow the stack.
        if (code >= nextFree || stackDepth >= kLzwTableSize - 1) goto complete;
        const uint8_t suffix = state.entries[code - kLzwFirstEntry].suffixByte;
        stackEnd[-1 - stackDepth++] = suffix;
        head = head << 8 | suffix;
        const uint16_t prefix = state.entries[code - kLzwFirstEntry].prefixEntry;
        code = static_cast<uint16_t>(prefix + kLzwFirstEntry);
      }
      firstByte = static_cast<uint8_t>(code);
      stackEnd[-1 - stackDepth++] = firstByte;
      head = head << 8 | firstByte;
      if (nextFree < codeLimit) {
        const uint16_t entry = static_cast<uint16_t>(nextFree - kLzwFirstEntry);
        // One more than the previous string's; damaged data may leave that one stale.
        const uint8_t prevLength =
            prevCode < kLzwFirstEntry ? 1 : state.entries[prevCode - kLzwFirstEntry].stringLength;
        state.entries[entry].prefixEntry = static_cast<uint16_t>(prevCode - kLzwFirstEntry);
        state.entries[entry].suffixByte = firstByte;
        state.entries[entry].stringLength = static_cast<uint8_t>(
            prevLength < kLzwLengthUnknown ? prevLength + 1 : kLzwLengthUnknown);
        ++nextFree;
        if (nextFree > maxCode) {
          ++codeWidth;
          maxCode = codeWidth == maxBits ? codeLimit : static_cast<uint16_t>((1u << codeWidth) - 1);
          groupLimit = 0;
        }
      }
      prevCode = curCode;
      if (stackDepth <= 8 && room >= 8 &&
          (!runStage || (!markerPending && FirstMarker(head) >= stackDepth))) {
        // Past the string the word holds zeros, within the room and written over by what follows.
        std::memcpy(out, &head, sizeof head);
        lastByte = static_cast<uint8_t>(head >> 8 * (stackDepth - 1));
        out += stackDepth;
        room -= stackDepth;
        stackDepth = 0;
        goto read;
      }
    }

  emit:
    if (!runStage) {
      const uint16_t count = stackDepth < room ? stackDepth : room;
      CopyString(stackEnd, stackDepth, count, out, room);
      out += count;
      room -= count;
      stackDepth -= count;
    } else {
      while (stackDepth > 0 && room > 0) {
        if (!markerPending) {
          // Plain bytes go straight out up to the next marker; the last of them is what a run
          // repeats.
          const uint16_t most = stackDepth < room ? stackDepth : room;
          const uint16_t plain = CopyPlain(stackEnd, stackDepth, most, out, room);
          if (plain != 0) {
            lastByte = out[plain - 1];
            out += plain;
            room -= plain;
            stackDepth -= plain;
            continue;
          }
        }
        byte = stackEnd[-stackDepth--];
        if (markerPending) {
          if (byte == 0) {
            *out++ = kMarker;
            --room;
            markerPending = 0;
            continue;
          }
          runLeft = static_cast<uint16_t>(byte - 1);
        continueRun:
          if (runLeft > room) {
            std::memset(out, lastByte, room);
            out += room;
            runLeft -= room;
            room = 0;
            resume = kLzwResumeRun;
            goto suspend;
          }
          std::memset(out, lastByte, runLeft);
          out += runLeft;
          room -= runLeft;
          runLeft = 0;
          markerPending = 0;
        } else if (byte == kMarker) {
          markerPending = 1;
        } else {
          lastByte = byte;
          *out++ = byte;
          --room;
        }
      }
    }
    if (stackDepth > 0) {
      resume = kLzwResumeEmit;
      goto suspend;
    }

  read:
    if (!readingCarry && room >= kLzwFastRoom) {
      LzwFastWork fast{out,       room,       readPos,    nextGroupPos, input + available,
                       unconsumed, groupBytes, groupLimit, bitOffset,    codeWidth,
                       maxCode,   codeLimit,  maxBits,    nextFree,     curCode,
                       prevCode,  firstByte,  lastByte,   markerPending != 0};
      const bool taken = LzwFastLoop(state, fast, runStage);
      out = fast.out;
      room = fast.room;
      readPos = fast.readPos;
      nextGroupPos = fast.nextGroupPos;
      unconsumed = fast.unconsumed;
      groupBytes = fast.groupBytes;
      groupLimit = fast.groupLimit;
      bitOffset = fast.bitOffset;
      codeWidth = fast.codeWidth;
      maxCode = fast.maxCode;
      nextFree = fast.nextFree;
      curCode = fast.curCode;
      prevCode = fast.prevCode;
      firstByte = fast.firstByte;
      lastByte = fast.lastByte;
      markerPending = fast.markerPending;
      if (taken) continue;
    }
    if (bitOffset >= groupLimit) {
      readPos = nextGroupPos;
      readingCarry = false;
      unconsumed -= groupBytes;
      if (unconsumed >= codeWidth) {
        groupLength = codeWidth;
      } else if (!lastInput) {
        // The group goes on in the next input: keep its start here and count it consumed.
        CopyBytes(state.carry, readPos, unconsumed);
        state.carryCount = unconsumed;
        unconsumed = 0;
        resume = kLzwResumeCarry;
        goto suspend;
      } else if (unconsumed < 2) {
        goto complete;
      } else {
        groupLength = unconsumed;
      }
      nextGroupPos = readPos + groupLength;
      groupBytes = groupLength;
      bitOffset = 0;
      groupLimit = static_cast<uint16_t>(8 * groupLength - codeWidth + 1);
    }

  takeCode:
    // Only the bytes that hold the code's bits are read: the last group may end the input.
    shift = bitOffset & 7;
    bits = readPos[0] | static_cast<uint32_t>(readPos[1]) << 8;
    if (shift + codeWidth > 16) bits |= static_cast<uint32_t>(readPos[2]) << 16;
    curCode = static_cast<uint16_t>((bits >> shift) & ((1u << codeWidth) - 1));
    readPos += (shift + codeWidth) >> 3;
    bitOffset += codeWidth;
  }

carry:
  need = static_cast<uint16_t>(codeWidth - state.carryCount);
  if (need <= available) {
    CopyBytes(state.carry + state.carryCount, input, need);
    nextGroupPos = input + need;
    groupBytes = need;
    groupLength = codeWidth;
  } else {
    CopyBytes(state.carry + state.carryCount, input, available);
    state.carryCount += available;
    groupBytes = available;
    nextGroupPos = input + available;
    if (!lastInput) {
      unconsumed = 0;
      resume = kLzwResumeCarry;
      goto suspend;
    }
    groupLength = state.carryCount;
    if (groupLength < 2) goto complete;
  }
  readPos = state.carry;
  readingCarry = true;
  bitOffset = 0;
  groupLimit = static_cast<uint16_t>(8 * groupLength - codeWidth + 1);
  goto takeCode;

complete:
  // Everything offered counts as consumed; the state is not stored, the member is over.
  *outCount = static_cast<uint16_t>(out - output);
  return kMemberComplete;

suspend:
  consumed = static_cast<uint16_t>(available - unconsumed);
  *inCount = consumed;
  *outCount = static_cast<uint16_t>(out - output);
  work.stackDepth = stackDepth;
  work.firstByte = firstByte;
  work.curCode = curCode;
  work.prevCode = prevCode;
  work.lastByte = lastByte;
  work.runLeft = runLeft;
  work.markerPending = markerPending;
  work.codeWidth = codeWidth;
  work.maxCode = maxCode;
  work.groupLimit = groupLimit;
  work.bitOffset = bitOffset;
  work.nextFree = nextFree;
  work.groupBytes = groupBytes;
  if (resume == kLzwResumeCarry) {
    work.readPos = StoredPosition(kInCarryBuffer, 0);
    work.nextGroupPos = StoredPosition(kInCallerInput, 0);
  } else {
    firstUnconsumed = input + consumed;
    work.readPos =
        readingCarry
            ? StoredPosition(kInCarryBuffer, static_cast<uint16_t>(readPos - state.carry))
            : StoredPosition(kInCallerInput, static_cast<uint16_t>(readPos - firstUnconsumed));
    work.nextGroupPos =
        StoredPosition(kInCallerInput, static_cast<uint16_t>(nextGroupPos - firstUnconsumed));
  }
  StateCopy(&state.record, &work, sizeof work);
  state.resumeState = resume;
  return kCallAgain;
}

}  // namespace sfx
