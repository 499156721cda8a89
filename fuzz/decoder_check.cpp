#include "decoder_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decoders/decoder_contract.h"

namespace sfx::fuzz {

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr size_t kMaxChunk = 65024;     // the largest InputBuffer
constexpr uint16_t kMinRoom = 501;      // the expansion loop's room per call
constexpr uint16_t kMaxRoom = 4096;
constexpr int kMaxIdleCalls = 16;       // no resume step needs this many calls without progress
constexpr size_t kOutputCap = size_t{1} << 20;  // past this both runs stop and are not compared

// A small generator, so that the split depends on the input alone.
class Split {
 public:
  explicit Split(uint16_t seed) : state_(seed * 2654435761u + 1) {}
  size_t NextChunk() {
    const uint32_t r = Next();
    return (r & 3) == 0 ? 1 + (r >> 8) % 4 : 1 + (r >> 8) % 700;  // often tiny chunks
  }
  uint16_t NextRoom() { return static_cast<uint16_t>(kMinRoom + Next() % (kMaxRoom - kMinRoom + 1)); }

 private:
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t state_;
};

struct Decoded {
  std::vector<uint8_t> output;
  bool capped = false;
};

// Drives the decoder as the expansion loop does: unconsumed input is offered again at the same
// addresses, and once the packed data is used up it is called with nothing and the last flag.
Decoded Decode(const DecoderUnderTest& decoder, const uint8_t* params, const uint8_t* packed, size_t size,
               Split* split) {
  std::vector<uint64_t> stateWords((decoder.stateSize + 7) / 8);
  void* state = stateWords.data();
  decoder.init(state, params);
  std::vector<uint8_t> before(decoder.stateSize);
  std::vector<uint8_t> chunk;
  std::vector<uint8_t> room(kMaxRoom);
  Decoded decoded;
  size_t readTotal = 0;
  size_t offset = 0;
  size_t remaining = 0;
  uint16_t lastFlag = 0;
  int idleCalls = 0;
  for (;;) {
    if (remaining == 0) {
      size_t want = split != nullptr ? split->NextChunk() : kMaxChunk;
      want = std::min({want, kMaxChunk, size - readTotal});
      chunk.assign(packed + readTotal, packed + readTotal + want);
      readTotal += want;
      offset = 0;
      remaining = want;
      if (readTotal == size) lastFlag = 1;
    }
    const uint16_t offered = static_cast<uint16_t>(remaining);
    const uint16_t roomOffered = split != nullptr ? split->NextRoom() : kMaxRoom;
    uint16_t inCount = offered;
    uint16_t outCount = roomOffered;
    std::memcpy(before.data(), state, decoder.stateSize);
    const uint8_t result =
        decoder.call(chunk.data() + offset, &inCount, room.data(), &outCount, state, lastFlag);
    Check(inCount <= offered && outCount <= roomOffered);
    decoded.output.insert(decoded.output.end(), room.begin(), room.begin() + outCount);
    if (decoder.maxOutputPerInputByte != 0) {
      Check(decoded.output.size() <= decoder.maxOutputPerInputByte * (size + 1));
    }
    if (result == kMemberComplete) return decoded;
    if (inCount == 0 && outCount == 0) {
      Check(std::memcmp(before.data(), state, decoder.stateSize) != 0);
      Check(++idleCalls <= kMaxIdleCalls);
    } else {
      idleCalls = 0;
    }
    if (decoded.output.size() > kOutputCap) {
      decoded.capped = true;
      return decoded;
    }
    offset += inCount;
    remaining -= inCount;
  }
}

}  // namespace

void CheckDecoder(const DecoderUnderTest& decoder, const uint8_t* data, size_t size) {
  if (size < 2 + decoder.paramBytes) return;
  const uint16_t splitSeed = static_cast<uint16_t>(data[0] | data[1] << 8);
  const uint8_t* params = data + 2;
  const uint8_t* packed = params + decoder.paramBytes;
  const size_t packedSize = size - 2 - decoder.paramBytes;
  const Decoded whole = Decode(decoder, params, packed, packedSize, nullptr);
  Split split(splitSeed);
  const Decoded pieces = Decode(decoder, params, packed, packedSize, &split);
  if (whole.capped || pieces.capped) return;
  Check(whole.output == pieces.output);
}

}  // namespace sfx::fuzz
