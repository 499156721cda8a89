#include "decoders/run_fast_loop.h"

#include <bit>
#include <cstring>

#include "decoders/plain_bytes.h"

namespace sfx {

namespace {

// Every run is written as this many bytes without a test of its length, most runs being shorter: a
// branch on the length would be mispredicted about once a run.
constexpr unsigned kRunStores = 64;

// Longer runs are written as this many bytes, the longest a count gives, again without a loop whose
// end would be mispredicted.
constexpr unsigned kLongRunStores = 256;

// length copies of fill from o on, in whole stores, within the room that RunRoom asks for.
inline void WriteRun(uint8_t* o, uint8_t fill, unsigned length) {
  const uint64_t pattern = kLowBytes * fill;
  const uint64_t patterns[2] = {pattern, pattern};
  for (unsigned done = 0; done < kRunStores; done += 16) std::memcpy(o + done, patterns, sizeof patterns);
  if (length > kRunStores) {
    for (unsigned done = kRunStores; done < kLongRunStores; done += 16) {
      std::memcpy(o + done, patterns, sizeof patterns);
    }
  }
}

// The room that a marker's count needs from the byte after the plain ones, written by WriteRun.
inline unsigned RunRoom(unsigned count) { return count > kRunStores ? kLongRunStores : count + kRunStores; }

}  // namespace

// Sixteen bytes are read and written at a time, so that the plain bytes between two runs are mostly
// taken in one step; the ones past the next marker are written over by what follows, within the
// room.
void RunFastLoop(const uint8_t*& input, uint16_t& left, uint8_t*& out, uint16_t& room, uint8_t& lastByte) {
  const uint8_t* in = input;
  const uint8_t* const inEnd = input + left;
  uint8_t* o = out;
  const uint8_t* const outEnd = out + room;
  uint8_t last = lastByte;
  while (inEnd - in >= kRunFastInput && outEnd - o >= kRunFastRoom) {
    uint64_t first, second;
    std::memcpy(&first, in, sizeof first);
    std::memcpy(&second, in + 8, sizeof second);
    std::memcpy(o, &first, sizeof first);
    std::memcpy(o + 8, &second, sizeof second);
    const uint64_t firstMarkers = ByteFlags<kRunMarker>(first);
    const uint64_t secondMarkers = ByteFlags<kRunMarker>(second);
    if ((firstMarkers | secondMarkers) == 0) {
      in += 16;
      o += 16;
      last = static_cast<uint8_t>(second >> 56);
      continue;
    }
    const unsigned plain = firstMarkers != 0 ? static_cast<unsigned>(std::countr_zero(firstMarkers)) / 8
                                             : 8 + static_cast<unsigned>(std::countr_zero(secondMarkers)) / 8;
    if (plain != 0) last = in[plain - 1];
    o += plain;
    in += plain;
    const unsigned count = in[1];
    // The byte before the marker is already out once; the count is the whole run. A run that
    // does not fit with its last stores is left to the byte-at-a-time loop.
    if (RunRoom(count) > static_cast<unsigned>(outEnd - o)) break;
    in += 2;
    // A count of 0 is one marker byte, any other count - 1 further copies of the last byte.
    const uint8_t fill = count == 0 ? kRunMarker : last;
    const unsigned length = count == 0 ? 1 : count - 1;
    WriteRun(o, fill, length);
    o += length;
    // Run after run, each a plain byte, the marker and a count: taken on a test the processor can
    // predict, so that the next step's position does not wait for this step's bytes.
    while (inEnd - in >= kRunFastInput && in[1] == kRunMarker && in[0] != kRunMarker && in[2] != 0 &&
           RunRoom(in[2]) <= static_cast<unsigned>(outEnd - o)) {
      last = in[0];
      WriteRun(o, last, in[2]);
      o += in[2];
      in += 3;
    }
  }
  left = static_cast<uint16_t>(inEnd - in);
  room = static_cast<uint16_t>(outEnd - o);
  input = in;
  out = o;
  lastByte = last;
}

}  // namespace sfx
