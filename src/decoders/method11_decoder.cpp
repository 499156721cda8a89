#include "decoders/method11_decoder.h"

#include <cstddef>
#include <cstring>

#include "decoders/decoder_contract.h"
#include "decoders/method11_fast_loop.h"
#include "decoders/method11_lookup_paths.h"
#include "decoders/method11_prefix_code.h"

namespace sfx {

namespace {

using method11::ExtraBitCount;
using method11::PrefixLength;
using method11::PrefixValue;

constexpr uint16_t kEndSymbol = 256;
constexpr uint16_t kLargestSymbol = 509;  // the match of 255 bytes
constexpr uint16_t kMatchLengthBias = 254;
constexpr uint16_t kSymbolBits = 9;
constexpr uint16_t kSymbolMask = (1u << kSymbolBits) - 1;
constexpr uint16_t kLookupMask = (1u << kM11LookupBits) - 1;
constexpr uint16_t kSaturatedCount = 0xFFFF;

// Fills codeTable: a code of up to kM11LookupBits bits fills every index its bits begin; longer
// codes are left to the walk.
void BuildCodeTable(Method11State& state) {
  std::memset(state.codeTable, 0, sizeof state.codeTable);
  ForEachLookupPath(
      state,
      [&](unsigned symbol, uint16_t bits, unsigned depth) {
        const uint16_t value = static_cast<uint16_t>(depth << kSymbolBits | (symbol & kSymbolMask));
        for (unsigned index = bits; index <= kLookupMask; index += 1u << depth) state.codeTable[index] = value;
      },
      [](uint16_t, uint16_t) {});
}

// Copies a match one byte after another so that a source overlapping the bytes being written repeats
// them.
inline uint8_t* CopyMatch(uint8_t* out, const uint8_t* outEnd, const Method11State& state, unsigned distance,
                          unsigned length) {
  const uint8_t* source = Method11MatchSource(state.history, state.history + state.historyShift, out, distance);
  if (distance >= 8 && outEnd - out >= static_cast<ptrdiff_t>(length) + 8) {
    // Whole words, each read after the word before it is written; the few bytes past the match
    // stay within the room and are written over by what follows.
    for (unsigned done = 0; done < length; done += 8) std::memcpy(out + done, source + done, 8);
    return out + length;
  }
  if (distance >= length) {
    std::memcpy(out, source, length);
    return out + length;
  }
  for (uint8_t* end = out + length; out != end; ++out, ++source) *out = *source;
  return out;
}

}  // namespace

void Method11Init(void* workArea) {
  auto& state = *static_cast<Method11State*>(workArea);
  state.resumeState = kM11WordCountLow;
  state.bitsHeld = 0;
  state.bitBuffer = 0;
  state.treeWords = 0;
  state.outputCount = 60;
  state.historyEnd = kM11WindowSize;
  state.historyShift = 0;
}

uint8_t Method11Decode(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount,
                       void* workArea, uint16_t lastFlag) {
  auto& state = *static_cast<Method11State*>(workArea);
  const uint8_t* in = input;
  const uint8_t* const inEnd = input + *inCount;
  // The call decodes behind the output so far, or at the front where its room would not fit.
  const uint16_t room = *outCount < kM11MostRoom ? *outCount : kM11MostRoom;
  if (state.historyEnd + room > kM11HistorySize) {
    std::memcpy(state.history, state.history + state.historyEnd - kM11CarriedBytes, kM11CarriedBytes);
    state.historyShift = static_cast<uint16_t>(state.historyEnd - kM11CarriedBytes);
    state.historyEnd = kM11CarriedBytes;
  }
  uint8_t* const callStart = state.history + state.historyEnd;
  uint8_t* out = callStart;
  uint8_t* const outEnd = callStart + room;
  const bool lastInput = static_cast<uint8_t>(lastFlag) == 1;
  const uint16_t entryCount = state.outputCount;

  uint8_t resume = state.resumeState;
  uint32_t bits = state.bitBuffer;
  unsigned held = state.bitsHeld;
  uint16_t node = state.node;
  unsigned matchLength = state.matchLength;
  unsigned distPrefix = state.distPrefix;
  unsigned extraBits = state.extraBits;
  const uint16_t* const tree = state.tree;
  const uint16_t* const codeTable = state.codeTable;
  uint16_t root = static_cast<uint16_t>(state.treeWords - 2);  // settled once the tree header is read
  bool complete = false;

  // A pending match was promised its room when its length was read; a caller that breaks that
  // promise gets nothing written rather than bytes past its room.
  if ((resume == kM11DistancePrefix || resume == kM11ExtraBits) &&
      outEnd - out <= static_cast<ptrdiff_t>(matchLength)) {
    *inCount = 0;
    *outCount = 0;
    return kCallAgain;
  }

  for (;;) {
    switch (resume) {
      case kM11WordCountLow:
        if (in == inEnd) goto headerShort;
        state.treeWords = *in++;
        resume = kM11WordCountHigh;
        [[fallthrough]];
      case kM11WordCountHigh:
        if (in == inEnd) goto headerShort;
        state.treeWords = static_cast<uint16_t>(state.treeWords | *in++ << 8);
        resume = kM11WordWidth;
        [[fallthrough]];
      case kM11WordWidth:
        if (in == inEnd) goto headerShort;
        state.wordWidth = *in++;
        state.wordsLeft = state.treeWords;
        bits = 0;
        held = 0;
        // A tree that the table cannot hold, or words that cannot be read, end the member at once;
        // the CRC check then rejects it.
        if (state.treeWords < 2 || state.treeWords > kM11MaxTreeWords || state.wordWidth == 0 ||
            state.wordWidth > 16) {
          complete = true;
          goto finish;
        }
        resume = kM11TreeWords;
        [[fallthrough]];
      case kM11TreeWords: {
        const unsigned width = state.wordWidth;
        const uint16_t treeWords = state.treeWords;
        while (state.wordsLeft != 0) {
          while (held < width) {
            if (in == inEnd) goto headerShort;
            bits |= static_cast<uint32_t>(*in++) << held;
            held += 8;
          }
          const uint32_t value = bits & ((1u << width) - 1);
          bits >>= width;
          held -= width;
          uint16_t word;
          if (value < treeWords) {
            // A pair at the last index would read its second word past the tree.
            if (value == treeWords - 1u) {
              complete = true;
              goto finish;
            }
            word = static_cast<uint16_t>(value);
          } else {
            if (value - treeWords > kLargestSymbol) {
              complete = true;
              goto finish;
            }
            word = static_cast<uint16_t>(kM11LeafFlag + (value - treeWords));
          }
          state.tree[treeWords - state.wordsLeft] = word;
          --state.wordsLeft;
        }
        std::memset(state.history, ' ', kM11WindowSize);
        BuildCodeTable(state);
        Method11PrepareFastLoop(state);
        root = static_cast<uint16_t>(treeWords - 2);
        if (held == 0 && in != inEnd) {
          bits = *in++;
          held = 8;
        }
      }
        [[fallthrough]];
      case kM11AfterLiteral:
        node = root;
        [[fallthrough]];
      case kM11CodeWalk: {
        unsigned symbol;
        for (;;) {
          if (node == root && inEnd - in >= kM11FastInput && outEnd - out >= kM11FastRoom) {
            Method11FastLoop(state, in, inEnd, out, outEnd, callStart, entryCount, bits, held);
          }
          if (node == root) {
            // Look at the held bits and the bytes the next refill would take; the code is taken
            // whole only where the bit walk would take the same bytes at the same point.
            const size_t available = static_cast<size_t>(inEnd - in);
            uint32_t lookAhead = bits;
            unsigned lookAheadBits = held;
            unsigned refillBytes = 0;
            if (available >= 2) {
              lookAhead |= static_cast<uint32_t>(in[0] | in[1] << 8) << held;
              lookAheadBits += 16;
              refillBytes = 2;
            } else if (available == 1) {
              lookAhead |= static_cast<uint32_t>(in[0]) << held;
              lookAheadBits += 8;
              refillBytes = 1;
            }
            const uint16_t entry = codeTable[lookAhead & kLookupMask];
            const unsigned length = entry >> kSymbolBits;
            if (length != 0 && length <= lookAheadBits) {
              if (length > held) {
                bits = lookAhead;
                held = lookAheadBits;
                in += refillBytes;
              }
              bits >>= length;
              held -= length;
              symbol = entry & kSymbolMask;
              goto decoded;
            }
          }
          for (;;) {
            if (held == 0) {
              if (inEnd - in >= 2) {
                bits = static_cast<uint32_t>(in[0] | in[1] << 8);
                in += 2;
                held = 16;
              } else if (in != inEnd) {
                bits = *in++;
                held = 8;
              } else if (lastInput) {
                complete = true;
                goto finish;
              } else {
                resume = kM11CodeWalk;
                goto suspend;
              }
            }
            const uint16_t entry = tree[node + (bits & 1)];
            bits >>= 1;
            --held;
            if (entry & kM11LeafFlag) {
              symbol = entry & static_cast<uint16_t>(~kM11LeafFlag);
              break;
            }
            node = entry;
          }
        decoded:
          node = root;
          if (symbol < kEndSymbol) {
            *out++ = static_cast<uint8_t>(symbol);
            if (out == outEnd) {
              resume = kM11AfterLiteral;
              goto suspend;
            }
            continue;
          }
          if (symbol == kEndSymbol) {
            complete = true;
            goto finish;
          }
          matchLength = symbol - kMatchLengthBias;
          break;
        }
      }
        [[fallthrough]];
      case kM11MatchRoom:
        if (outEnd - out <= static_cast<ptrdiff_t>(matchLength)) {
          resume = kM11MatchRoom;
          goto suspend;
        }
        [[fallthrough]];
      case kM11DistancePrefix:
        if (held < 8) {
          if (in != inEnd) {
            bits |= static_cast<uint32_t>(*in++) << held;
            held += 8;
          } else if (!lastInput) {
            resume = kM11DistancePrefix;
            goto suspend;
          }
          // Past the last input the missing bits read as zeros: bits is clear above held.
        }
        distPrefix = PrefixValue[bits & 0xFF];
        if (PrefixLength[distPrefix] > held) {
          // The prefix took zeros from past the end of the data. Nothing real is left, so the extra
          // bits, if any, or else the next code end the member right after this match.
          bits = 0;
          held = 0;
        } else {
          bits >>= PrefixLength[distPrefix];
          held -= PrefixLength[distPrefix];
        }
        {
          const uint32_t outputCount = entryCount + static_cast<uint32_t>(out - callStart);
          extraBits = ExtraBitCount(outputCount);
        }
        [[fallthrough]];
      case kM11ExtraBits: {
        if (held < extraBits) {
          if (in != inEnd) {
            bits |= static_cast<uint32_t>(*in++) << held;
            held += 8;
          } else if (!lastInput) {
            resume = kM11ExtraBits;
            goto suspend;
          } else {
            complete = true;
            goto finish;
          }
        }
        const unsigned extra = bits & ((1u << extraBits) - 1);
        bits >>= extraBits;
        held -= extraBits;
        const unsigned distance = (distPrefix << extraBits) + extra + 1;
        out = CopyMatch(out, outEnd, state, distance, matchLength);
        node = root;
        resume = kM11CodeWalk;
        continue;
      }
      default:
        // Not a point this decoder stops at: the WorkArea was not prepared for this member.
        complete = true;
        goto finish;
    }
  }

headerShort:
  if (lastInput) {
    complete = true;
    goto finish;
  }

suspend:
  state.resumeState = resume;
  state.bitBuffer = static_cast<uint16_t>(bits);
  state.bitsHeld = static_cast<uint8_t>(held);
  state.node = node;
  state.matchLength = static_cast<uint16_t>(matchLength);
  state.distPrefix = static_cast<uint8_t>(distPrefix);
  state.extraBits = static_cast<uint8_t>(extraBits);

finish:
  const uint32_t written = static_cast<uint32_t>(out - callStart);
  std::memcpy(output, callStart, written);
  state.historyEnd = static_cast<uint16_t>(state.historyEnd + written);
  const uint32_t grown = entryCount + written;
  state.outputCount = grown > kSaturatedCount ? kSaturatedCount : static_cast<uint16_t>(grown);
  *inCount = static_cast<uint16_t>(in - input);
  *outCount = static_cast<uint16_t>(written);
  return complete ? kMemberComplete : kCallAgain;
}

}  // namespace sfx
