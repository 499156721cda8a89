#include "decoders/lzw_fast_loop.h"

#include <cstddef>
#include <cstring>

#include "decoders/plain_bytes.h"

namespace sfx {

namespace {

// Bytes past a group's end that a code read may touch: codes are read as whole 32-bit words.
constexpr uint16_t kReadSlack = 3;

// A link is cut to 13 bits before it is followed, which keeps the read within the state: a step past
// a chain's end, or from a byte code, reads what is then never chosen.
constexpr size_t kLinkBits = 0x1FFF;
static_assert(sizeof(LzwEntry) * (kLinkBits + 1) <= sizeof(LzwState));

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

// The entry of a code as one word: its prefix link, suffix byte and length from the lowest byte up.
// A byte code's "entry" lies past the table, in the state: what it reads is never chosen.
uint32_t EntryWord(const LzwState& state, size_t link) {
  uint32_t word;
  std::memcpy(&word, reinterpret_cast<const uint8_t*>(&state) + sizeof(LzwEntry) * (link & kLinkBits),
              sizeof word);
  return word;
}

constexpr unsigned kSuffixShift = 8 * offsetof(LzwEntry, suffixByte);
constexpr unsigned kLengthShift = 8 * offsetof(LzwEntry, stringLength);
static_assert(offsetof(LzwEntry, prefixEntry) == 0 && sizeof(LzwEntry) == 4);

// The eight codes of a full group, read as two words: the group's first four codes lie in the
// first 52 bits, the other four in the 56 bits from the byte that holds the fifth code's first bit.
void ReadGroup(const uint8_t* group, unsigned width, uint16_t codes[8]) {
  const uint64_t mask = (uint64_t{1} << width) - 1;
  uint64_t low;
  uint64_t high;
  std::memcpy(&low, group, sizeof low);
  std::memcpy(&high, group + (4 * width >> 3), sizeof high);
  high >>= 4 * width & 7;
  for (unsigned i = 0; i < 4; ++i) {
    codes[i] = static_cast<uint16_t>(low >> (i * width) & mask);
    codes[4 + i] = static_cast<uint16_t>(high >> (i * width) & mask);
  }
}

// A string of known length is written from its end backwards, straight where it belongs: no stack,
// no copy, and the walk's trip count does not hang on the chain's loads. It runs only while every
// entry defined since the last clear links to a byte or to an older entry (see unsoundEntries), so
// that every chain ends at a byte after as many steps as its length tells, and no step is checked.
template <bool runStage>
LzwWork FastLoop(LzwState& state, LzwWork work) {
  if (state.unsoundEntries != 0) return work;
  uint8_t* out = work.out;
  uint8_t* const outEnd = out + work.room;
  const uint8_t* nextGroupPos = work.nextGroupPos;
  const uint8_t* const inputEnd = work.inputEnd;
  unsigned groupBytes = work.groupBytes;
  unsigned codeWidth = work.codeWidth;
  // The current group: where it starts, its width, its codes, how many are taken, and how many it
  // holds (none once it has ended, at the bit offset endedAt, for a clear or a wider code).
  const uint8_t* groupStart = work.readPos - (work.bitOffset >> 3);
  unsigned groupWidth = codeWidth;
  uint16_t codes[8];
  unsigned taken = 0;
  unsigned groupCodes = 0;
  unsigned endedAt = work.bitOffset;
  size_t maxCode = work.maxCode;
  const size_t codeLimit = work.codeLimit;
  size_t nextFree = work.nextFree;
  // Below it an entry is defined without widening the codes or filling the dictionary.
  size_t quietLimit = maxCode < codeLimit ? maxCode : codeLimit;
  size_t curCode = work.curCode;
  size_t prevCode = work.prevCode;
  uint8_t firstByte = work.firstByte;
  // The byte a run repeats, as of lastByteAt: every byte written after that lies as it is in a
  // string that held no marker, so the byte before the output is the one a run repeats.
  uint8_t lastByte = work.lastByte;
  const uint8_t* lastByteAt = out;
  bool markerPending = work.markerPending;
  // The length of prevCode's string, as the tables have it.
  size_t prevLength =
      prevCode < kLzwFirstEntry ? 1 : state.entries[prevCode - kLzwFirstEntry].stringLength;
  // Where prevCode's string was written, when it lies in the output as it is.
  const uint8_t* prevString = nullptr;
  // Whether the run stops with a code taken; only the stops before a code is read clear it.
  bool codeTaken = true;

  unsigned groupLimit = work.groupLimit;
  if (work.bitOffset < groupLimit) {
    taken = work.bitOffset / codeWidth;
    groupCodes = (groupLimit - 1) / codeWidth + 1;
  }
  // The current group's codes are read as words only if the input goes on past its end.
  if (inputEnd - nextGroupPos < kReadSlack) goto stopBeforeCode;
  if (groupCodes != 0) ReadGroup(groupStart, codeWidth, codes);
  for (;;) {
    if (taken >= groupCodes) [[unlikely]] {
      if (inputEnd - nextGroupPos < static_cast<ptrdiff_t>(codeWidth + kReadSlack)) {
        goto stopBeforeCode;
      }
      groupStart = nextGroupPos;
      nextGroupPos = groupStart + codeWidth;
      groupBytes = codeWidth;
      groupWidth = codeWidth;
      ReadGroup(groupStart, codeWidth, codes);
      taken = 0;
      groupCodes = 8;
      groupLimit = 7 * codeWidth + 1;
    }
    curCode = codes[taken++];
    if (curCode == kLzwClearCode) [[unlikely]] {
      nextFree = kLzwClearCode;
      codeWidth = kLzwFirstWidth;
      maxCode = kLzwFirstMaxCode;
      quietLimit = maxCode < codeLimit ? maxCode : codeLimit;
      endedAt = taken * groupWidth;
      groupCodes = 0;
      groupLimit = 0;
      continue;
    }

    const size_t code = curCode;
    size_t length;
    size_t written;
    uint8_t first;
    // Whether the string lies in the output as it is, where the next code may copy it from.
    bool verbatim = true;
    if (code >= nextFree) [[unlikely]] {
      // The previous string plus its own first byte, copied in words from just behind, where it
      // lies as it is; the code-at-a-time loop takes it when it does not, and a code past the next
      // entry, which is damage: that loop marks the entries it leaves as unsound.
      if (code != nextFree || prevCode >= nextFree || prevString == nullptr) goto stop;
      if (prevLength + 8 >= static_cast<size_t>(outEnd - out)) goto stop;
      for (size_t done = 0; done < prevLength; done += 8) {
        std::memcpy(out + done, prevString + done, 8);
      }
      out[prevLength] = firstByte;
      first = firstByte;
      length = prevLength + 1;
      written = length;
      goto define;
    }
    {
      const uint32_t entry0 = EntryWord(state, code - kLzwFirstEntry);
      // A byte code's length is 1 whatever its "entry" holds; a mask rather than a branch, as the
      // two kinds of code come in no order.
      const size_t entryCode = static_cast<size_t>(0) - (code >= kLzwFirstEntry);
      length = (((entry0 >> kLengthShift) - 1) & entryCode) + 1;
      // A string that does not fit the room with a word to spare is written in parts from the
      // stack.
      if (length + 4 > static_cast<size_t>(outEnd - out)) [[unlikely]] goto stop;
      // Whether the string holds a marker, gathered on the way rather than read back from the
      // output; one pending counts as one.
      bool marker = markerPending;
      if (length <= 4) [[likely]] {
        // A short string takes three steps whatever its length, with no branch on it, so that its
        // length is not guessed; what a step past the chain's end reads is shifted out or not
        // chosen.
        const uint32_t entry1 = EntryWord(state, entry0);
        const uint32_t entry2 = EntryWord(state, entry1);
        // The first byte is the low byte of the last link, picked by a shift, not a branch.
        const uint32_t links = static_cast<uint32_t>(code & 0xFF) | (entry0 & 0xFF) << 8 |
                               (entry1 & 0xFF) << 16 | entry2 << 24;
        first = static_cast<uint8_t>(links >> (8 * (length - 1)));
        const uint32_t suffixes = (entry0 & 0xFF0000u) | ((entry1 >> 8) & 0xFF00u) |
                                  ((entry2 >> kSuffixShift) & 0xFFu);
        const uint32_t word = first | (suffixes >> (8 * (4 - length))) << 8;
        std::memcpy(out, &word, sizeof word);
        if constexpr (runStage) {
          // Past the string the word holds zeros, never a marker.
          marker |= ByteFlags<kRunMarker>(word) != 0;
        }
      } else {
        if (length == kLzwLengthUnknown) [[unlikely]] goto stop;
        // Every link but the last is an entry: its prefix is the next index as it is loaded.
        uint8_t* at = out + length - 1;
        size_t link = code - kLzwFirstEntry;
        do {
          const uint8_t suffix = state.entries[link].suffixByte;
          if constexpr (runStage) marker |= suffix == kRunMarker;
          *at = suffix;
          link = state.entries[link].prefixEntry;
        } while (--at != out);
        // The last link is a byte code, held as FF00h and the byte.
        first = static_cast<uint8_t>(link);
        out[0] = first;
        if constexpr (runStage) marker |= first == kRunMarker;
      }
      written = length;
      if constexpr (runStage) {
        if (marker) [[unlikely]] {
          if (out != lastByteAt) lastByte = out[-1];
          lastByteAt = out;
          unsigned staged;
          if (!RunStage(out, static_cast<unsigned>(length), static_cast<uint16_t>(outEnd - out),
                        lastByte, markerPending, staged)) {
            goto stop;
          }
          written = staged;
          lastByteAt = out + written;
          verbatim = false;
        }
      }
    }

  define : {
    const uint32_t newEntry = static_cast<uint32_t>((prevCode - kLzwFirstEntry) & 0xFFFF) |
                              static_cast<uint32_t>(first) << kSuffixShift |
                              static_cast<uint32_t>(prevLength < kLzwLengthUnknown
                                                        ? prevLength + 1
                                                        : kLzwLengthUnknown)
                                  << kLengthShift;
    if (nextFree < quietLimit) [[likely]] {
      std::memcpy(&state.entries[nextFree - kLzwFirstEntry], &newEntry, sizeof newEntry);
      ++nextFree;
    } else if (nextFree < codeLimit) {
      // The entry that takes the codes one bit wider, which ends the group.
      std::memcpy(&state.entries[nextFree - kLzwFirstEntry], &newEntry, sizeof newEntry);
      ++nextFree;
      ++codeWidth;
      maxCode = codeWidth == work.maxBits ? codeLimit : (1u << codeWidth) - 1;
      quietLimit = maxCode < codeLimit ? maxCode : codeLimit;
      endedAt = taken * groupWidth;
      groupCodes = 0;
      groupLimit = 0;
    }
  }
    prevCode = curCode;
    prevLength = length;
    firstByte = first;
    prevString = verbatim ? out : nullptr;
    out += written;
  }

stopBeforeCode:
  codeTaken = false;
stop: {
  const unsigned bitOffset = groupCodes != 0 ? taken * groupWidth : endedAt;
  if (runStage && out != lastByteAt) lastByte = out[-1];
  work.room = static_cast<uint16_t>(outEnd - out);
  work.out = out;
  work.readPos = groupStart + (bitOffset >> 3);
  work.nextGroupPos = nextGroupPos;
  // The input from the current group's start on is what is left unconsumed.
  work.unconsumed = static_cast<uint16_t>(inputEnd - nextGroupPos + groupBytes);
  work.groupBytes = static_cast<uint16_t>(groupBytes);
  work.groupLimit = static_cast<uint16_t>(groupLimit);
  work.bitOffset = static_cast<uint16_t>(bitOffset);
  work.codeWidth = static_cast<uint16_t>(codeWidth);
  work.maxCode = static_cast<uint16_t>(maxCode);
  work.nextFree = static_cast<uint16_t>(nextFree);
  work.curCode = static_cast<uint16_t>(curCode);
  work.prevCode = static_cast<uint16_t>(prevCode);
  work.firstByte = firstByte;
  work.lastByte = lastByte;
  work.markerPending = markerPending;
  if (codeTaken) work.mode = kLzwDecode;
  return work;
}
}

}  // namespace

namespace {

// Each form is compiled on its own, so that neither's registers hang on the other's, and starts a
// 64-byte line, so that where its loops fall does not move with the code placed before it.
[[gnu::noinline, gnu::aligned(64)]] LzwWork RunStageLoop(LzwState& state, const LzwWork& work) {
  return FastLoop<true>(state, work);
}

[[gnu::noinline, gnu::aligned(64)]] LzwWork PlainLoop(LzwState& state, const LzwWork& work) {
  return FastLoop<false>(state, work);
}

}  // namespace

LzwWork LzwFastLoop(LzwState& state, LzwWork work) {
  return work.runStage != 0 ? RunStageLoop(state, work) : PlainLoop(state, work);
}

}  // namespace sfx
