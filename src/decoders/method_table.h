// The packing methods the stub expands, one row each: how large the decoder's state is and where it
// lives, how a member's decoder is laid out and the block call that expands it. Adding a method is a
// row here and the method's own files; sfxtool's rows (names, encoders) are checked against these.
#pragma once

#include <cstdint>

#include "decoders/decoder_contract.h"
#include "decoders/lzw_decoder.h"
#include "decoders/method10_decoder.h"
#include "decoders/method10_state.h"
#include "decoders/method11_decoder.h"
#include "platform/dos.h"
#include "run/run_state.h"

namespace sfx {

enum class StatePlace : uint8_t {
  kNone,      // stored: the bytes are copied as they are
  kWorkArea,  // from offset 0 of the WorkArea, laid out again for each member
  kRun,       // the run's RunState, which carries from one member of the method to the next
};

struct DecoderMethod {
  uint8_t method;
  StatePlace place;
  uint16_t stateSize;
  // The packed data starts with the largest code width, which the expansion loop reads, checks and
  // hands to init; the rest is the decoder's.
  bool leadingMaxBits;
  void (*init)(void* state, const uint8_t* maxBits);  // null for stored
  BlockDecoder decode;                                 // null for stored
};

inline constexpr uint8_t kStoredMethod = 2;
inline constexpr uint8_t kLzwMaxBits = 13;

// The rows' calls where a decoder's own differ from the table's.
void RunInit(void* state, const uint8_t* maxBits);
uint8_t RunBlock(const uint8_t* input, uint16_t* inCount, uint8_t* output, uint16_t* outCount, void* state,
                 uint16_t lastFlag);
void LzwRunInit(void* state, const uint8_t* maxBits);
void LzwPlainInit(void* state, const uint8_t* maxBits);
void Method10Setup(void* state, const uint8_t* maxBits);
void Method11Setup(void* state, const uint8_t* maxBits);

inline constexpr DecoderMethod kDecoderMethods[] = {
    {kStoredMethod, StatePlace::kNone, 0, false, nullptr, nullptr},
    {3, StatePlace::kRun, sizeof(RunState), false, RunInit, RunBlock},
    {8, StatePlace::kWorkArea, sizeof(LzwState), true, LzwRunInit, LzwDecode},
    {9, StatePlace::kWorkArea, sizeof(LzwState), false, LzwPlainInit, LzwDecode},
    {10, StatePlace::kWorkArea, sizeof(Method10State), false, Method10Setup, Method10Decode},
    {11, StatePlace::kWorkArea, sizeof(Method11State), false, Method11Setup, Method11Decode},
};

// The row of a method, or null where the stub does not expand it.
constexpr const DecoderMethod* FindDecoderMethod(uint8_t method) {
  for (const DecoderMethod& row : kDecoderMethods) {
    if (row.method == method) return &row;
  }
  return nullptr;
}

// Headers name methods up to the highest number in the table; the ones without a row are refused
// member by member.
inline constexpr uint8_t kHighestMethod = [] {
  uint8_t highest = 0;
  for (const DecoderMethod& row : kDecoderMethods) highest = row.method > highest ? row.method : highest;
  return highest;
}();

// The WorkArea holds the largest state, taken from DOS in whole paragraphs.
inline constexpr uint16_t kWorkAreaSize = [] {
  uint16_t largest = 0;
  for (const DecoderMethod& row : kDecoderMethods) {
    if (row.place == StatePlace::kWorkArea && row.stateSize > largest) largest = row.stateSize;
  }
  return largest;
}();
inline constexpr uint16_t kWorkAreaParagraphs = (kWorkAreaSize + kParagraph - 1) / kParagraph;
// The memory a run needs, which its users plan for.
static_assert(kWorkAreaSize == 40214, "the WorkArea's size is fixed");

}  // namespace sfx
