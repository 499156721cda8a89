// A member expanded through its row of the method table, as the expansion loop does it: the state laid
// out by the row's init (with the leading maximum code width where the row has one), then block calls
// over chosen chunks and rooms.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "decoders/method_table.h"
#include "support/block_harness.h"

namespace sfx::test {

// Stored rows have no decoder: their output is the packed data.
HarnessResult DecodeWithTable(const DecoderMethod& row, std::span<const uint8_t> packed,
                              const std::function<size_t()>& nextChunk,
                              const std::function<uint16_t()>& nextRoom, HarnessLimits limits = {});

}  // namespace sfx::test
