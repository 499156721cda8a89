#include "decoders/run_fast_loop.h"

#include <cstring>

#include "decoders/plain_bytes.h"

namespace sfx {

// Eight bytes are read and written at a time; the ones past the next marker are written over by
// what follows, within the room.
void RunFastLoop(const uint8_t*& input, uint16_t& left, uint8_t*& out, uint16_t& room, uint8_t& lastByte) {
  const uint8_t* in = input;
  const uint8_t* const inEnd = input + left;
  uint8_t* o = out;
  const uint8_t* const outEnd = out + room;
  uint8_t last = lastByte;
  while (inEnd - in >= kRunFastInput && outEnd - o >= kRunFastRoom) {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(o, &word, sizeof word);
    const unsigned plain = FirstMarker(word);
    if (plain == 8) {
      in += 8;
      o += 8;
      last = static_cast<uint8_t>(word >> 56);
      continue;
    }
    if (plain != 0) last = static_cast<uint8_t>(word >> (8 * plain - 8));
    o += plain;
    in += plain;
    const unsigned count = in[1];
    // The byte before the marker is already out once; the count is the whole run. A run that
    // does not fit with its last word is left to the byte-at-a-time loop.
    if (count + 16 > static_cast<unsigned>(outEnd - o)) break;
    in += 2;
    if (count == 0) {
      *o++ = kRunMarker;
      continue;
    }
    const uint64_t pattern = kLowBytes * last;
    const uint64_t patterns[2] = {pattern, pattern};
    for (unsigned done = 0; done < count - 1; done += 16) std::memcpy(o + done, patterns, sizeof patterns);
    o += count - 1;
  }
  left = static_cast<uint16_t>(inEnd - in);
  room = static_cast<uint16_t>(outEnd - o);
  input = in;
  out = o;
  lastByte = last;
}

}  // namespace sfx
