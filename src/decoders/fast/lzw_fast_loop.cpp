#include "decoders/lzw_fast_loop.h"

#include <cstddef>
#include <cstring>

#include "decoders/plain_bytes.h"

namespace sfx {

namespace {

constexpr uint16_t kClearCode = 256;
constexpr uint16_t kFirstWidth = 9;
// Bytes past a group's end that a code read may touch: codes are read as whole 32-bit words.
constexpr uint16_t kReadSlack = 3;
constexpr uint16_t kByteEntries = 0xFF00;

// A step of a chain that may have left the entries: the link is cut to 13 bits, which keeps the
// read within the state, and whoever takes the step checks the link before trusting what it read.
constexpr size_t kLinkBits = 0x1FFF;
static_assert(sizeof(LzwEntry) * (kLinkBits + 1) <= sizeof(LzwState));

size_t LinkAt(const LzwState& state, size_t link) {
  uint16_t prefix;
  const uint8_t* const at =
      reinterpret_cast<const uint8_t*>(&state) + sizeof(LzwEntry) * (link & kLinkBits);
  std::memcpy(&prefix, at, sizeof prefix);
  return prefix;
}

uint8_t SuffixAt(const LzwState& state, size_t link) {
  return reinterpret_cast<const uint8_t*>(&state)[sizeof(LzwEntry) * (link & kLinkBits) +
                                                  offsetof(LzwEntry, suffixByte)];
}

// Passes the string at `out` through the run stage in place, if what it makes fits the room with a
// run's last pattern to spare, and tells how many bytes that wrote; else changes nothing. The
// string holds a marker, or one is pending.
bool RunStage(uint8_t* out, unsigned length, uint16_t room, uint8_t& lastByte,
              bool& markerPending, unsigned& written) {
  // The bytes before the first marker stay where they are.
  unsigned plain = 0;
  if (!markerPending) {
    while (plain < length && out[plain] != kRunMarker) ++plain;
  }
  uint8_t last = plain != 0 ? out[plain - 1] : lastByte;
  // Words where the room goes on past the string, so that no call is made for a few bytes.
  uint8_t rest[kLzwLengthUnknown + 7];
  const unsigned restLength = length - plain;
  if (length + 8u <= room) {
    for (unsigned done = 0; done < restLength; done += 8) {
      std::memcpy(rest + done, out + plain + done, 8);
    }
  } else {
    std::memcpy(rest, out + plain, restLength);
  }
  uint8_t* at = out + plain;
  uint8_t* const end = out + room;
  bool pending = markerPending;
  for (unsigned i = 0; i < restLength; ++i) {
    const uint8_t byte = rest[i];
    if (pending) {
      pending = false;
      if (byte == 0) {
        *at++ = kRunMarker;
        continue;
      }
      // The byte before the marker is already out once; the count is the whole run. The run, a
      // byte for each byte still to come and the pattern's spare must fit.
      if (static_cast<unsigned>(end - at) < byte - 1u + (restLength - i - 1) + 16) return false;
      const uint64_t pattern = kLowBytes * last;
      const uint64_t patterns[2] = {pattern, pattern};
      for (unsigned done = 0; done + 1 < byte; done += 16) std::memcpy(at + done, patterns, 16);
      at += byte - 1;
    } else if (byte == kRunMarker) {
      pending = true;
    } else {
      last = byte;
      *at++ = byte;
    }
  }
  lastByte = last;
  markerPending = pending;
  written = static_cast<unsigned>(at - out);
  return true;
}

// A string of known length is written from its end backwards, straight where it belongs: no stack,
// no copy, and the walk's trip count does not hang on the chain's loads.
template <bool runStage>
bool FastLoop(LzwState& state, LzwFastWork& work) {
  uint8_t* out = work.out;
  uint16_t room = work.room;
  const uint8_t* readPos = work.readPos;
  const uint8_t* nextGroupPos = work.nextGroupPos;
  const uint8_t* const inputEnd = work.inputEnd;
  uint16_t groupBytes = work.groupBytes;
  uint16_t groupLimit = work.groupLimit;
  uint16_t bitOffset = work.bitOffset;
  uint16_t codeWidth = work.codeWidth;
  uint16_t maxCode = work.maxCode;
  const uint16_t codeLimit = work.codeLimit;
  uint16_t nextFree = work.nextFree;
  uint16_t curCode = work.curCode;
  uint16_t prevCode = work.prevCode;
  uint8_t firstByte = work.firstByte;
  uint8_t lastByte = work.lastByte;
  bool markerPending = work.markerPending;
  // The length of prevCode's string, as the tables have it.
  unsigned prevLength =
      prevCode < kLzwFirstEntry ? 1 : state.entries[prevCode - kLzwFirstEntry].stringLength;
  // Whether the run stops with a code taken; only the stops before a code is read clear it.
  bool codeTaken = true;

  // The current group's codes are read as words only if the input goes on past its end.
  if (inputEnd - nextGroupPos < kReadSlack) goto stopBeforeCode;
  for (;;) {
    if (bitOffset >= groupLimit) {
      if (inputEnd - nextGroupPos < codeWidth + kReadSlack) goto stopBeforeCode;
      readPos = nextGroupPos;
      nextGroupPos = readPos + codeWidth;
      groupBytes = codeWidth;
      bitOffset = 0;
      groupLimit = static_cast<uint16_t>(7 * codeWidth + 1);
    }
    {
      const unsigned shift = bitOffset & 7;
      uint32_t bits;
      std::memcpy(&bits, readPos, sizeof bits);
      curCode = static_cast<uint16_t>((bits >> shift) & ((1u << codeWidth) - 1));
      readPos += (shift + codeWidth) >> 3;
      bitOffset = static_cast<uint16_t>(bitOffset + codeWidth);
    }
    if (room == 0) goto stop;
    if (curCode == kClearCode) {
      nextFree = kClearCode;
      codeWidth = kFirstWidth;
      maxCode = static_cast<uint16_t>((1u << kFirstWidth) - 1);
      groupLimit = 0;
      continue;
    }

    uint16_t code = curCode;
    const bool undefined = code >= nextFree;
    if (undefined) {
      // The previous string plus its own first byte.
      code = prevCode;
      if (code >= nextFree) goto stop;
    }
    unsigned length = 1;
    if (code >= kLzwFirstEntry) {
      length = state.entries[code - kLzwFirstEntry].stringLength;
      if (length == kLzwLengthUnknown || length < 2) goto stop;
    }
    // A string that does not fit the room is written in parts from the stack.
    if (length + undefined > room) goto stop;
    uint8_t first;
    // Whether the string holds a marker, gathered on the way rather than read back from the output.
    bool marker = undefined && firstByte == kRunMarker;
    if (code < kLzwFirstEntry) {
      first = static_cast<uint8_t>(code);
      out[0] = first;
    } else if (length <= 4 && room >= 4) {
      // A short string takes three steps whatever its length, with no branch on it, so that its
      // length is not guessed; what a step past the chain's end reads is shifted out or not chosen.
      const size_t defined = nextFree - kLzwFirstEntry;
      const size_t link1 = state.entries[code - kLzwFirstEntry].prefixEntry;
      const uint8_t suffix1 = state.entries[code - kLzwFirstEntry].suffixByte;
      const size_t link2 = LinkAt(state, link1);
      const size_t link3 = LinkAt(state, link2);
      const bool live1 = length >= 3;
      const bool live2 = length >= 4;
      const size_t firstLink = live2 ? link3 : live1 ? link2 : link1;
      if ((live1 && link1 >= defined) | (live2 && link2 >= defined) | (firstLink < kByteEntries)) {
        goto stop;
      }
      first = static_cast<uint8_t>(firstLink);
      const uint32_t suffixes = static_cast<uint32_t>(suffix1) << 16 |
                                static_cast<uint32_t>(SuffixAt(state, link1)) << 8 |
                                SuffixAt(state, link2);
      const uint32_t word = first | (suffixes >> (8 * (4 - length))) << 8;
      std::memcpy(out, &word, sizeof word);
      if constexpr (runStage) {
        // Past the string the word holds zeros, never a marker; a false flag lies above a true one.
        const uint32_t notMarker = word ^ static_cast<uint32_t>(kLowBytes * kRunMarker);
        marker |= ((notMarker - static_cast<uint32_t>(kLowBytes)) & ~notMarker &
                   static_cast<uint32_t>(kHighBits)) != 0;
      }
    } else {
      // Entries defined since the last clear; a chain that leaves them, or that does not end at a
      // byte after `length` steps, is left to the code-at-a-time loop.
      const size_t defined = nextFree - kLzwFirstEntry;
      uint8_t* at = out + length - 1;
      size_t entry = code - kLzwFirstEntry;
      do {
        if (entry >= defined) goto stop;
        const uint8_t suffix = state.entries[entry].suffixByte;
        if constexpr (runStage) marker |= suffix == kRunMarker;
        *at = suffix;
        entry = state.entries[entry].prefixEntry;
      } while (--at != out);
      // A byte code is held as FF00h and the byte.
      if (entry < kByteEntries) goto stop;
      first = static_cast<uint8_t>(entry);
      out[0] = first;
    }
    if (undefined) out[length++] = firstByte;
    unsigned written = length;
    if constexpr (runStage) {
      if (marker || first == kRunMarker || markerPending) {
        if (!RunStage(out, length, room, lastByte, markerPending, written)) goto stop;
      } else {
        lastByte = out[length - 1];
      }
    }

    if (nextFree < codeLimit) {
      const uint16_t entry = static_cast<uint16_t>(nextFree - kLzwFirstEntry);
      state.entries[entry].prefixEntry = static_cast<uint16_t>(prevCode - kLzwFirstEntry);
      state.entries[entry].suffixByte = first;
      state.entries[entry].stringLength =
          static_cast<uint8_t>(prevLength < kLzwLengthUnknown ? prevLength + 1 : kLzwLengthUnknown);
      ++nextFree;
      if (nextFree > maxCode) {
        ++codeWidth;
        maxCode = codeWidth == work.maxBits ? codeLimit
                                            : static_cast<uint16_t>((1u << codeWidth) - 1);
        groupLimit = 0;
      }
    }
    prevCode = curCode;
    prevLength = length;
    firstByte = first;
    out += written;
    room = static_cast<uint16_t>(room - written);
  }

stopBeforeCode:
  codeTaken = false;
stop:
  work.out = out;
  work.room = room;
  work.readPos = readPos;
  work.nextGroupPos = nextGroupPos;
  // The input from the current group's start on is what is left unconsumed.
  work.unconsumed = static_cast<uint16_t>(inputEnd - nextGroupPos + groupBytes);
  work.groupBytes = groupBytes;
  work.groupLimit = groupLimit;
  work.bitOffset = bitOffset;
  work.codeWidth = codeWidth;
  work.maxCode = maxCode;
  work.nextFree = nextFree;
  work.curCode = curCode;
  work.prevCode = prevCode;
  work.firstByte = firstByte;
  work.lastByte = lastByte;
  work.markerPending = markerPending;
  return codeTaken;
}

}  // namespace

namespace {

// Each form is compiled on its own, so that neither's registers hang on the other's, and starts a
// 64-byte line, so that where its loops fall does not move with the code placed before it.
[[gnu::noinline, gnu::aligned(64)]] bool RunStageLoop(LzwState& state, LzwFastWork& work) {
  return FastLoop<true>(state, work);
}

[[gnu::noinline, gnu::aligned(64)]] bool PlainLoop(LzwState& state, LzwFastWork& work) {
  return FastLoop<false>(state, work);
}

}  // namespace

bool LzwFastLoop(LzwState& state, LzwFastWork& work, bool runStage) {
  return runStage ? RunStageLoop(state, work) : PlainLoop(state, work);
}

}  // namespace sfx
