// The three blocks taken from DOS once per run: the WorkArea for the decoders' state, and the input
// and output buffers sized from the free memory.
#pragma once

#include <cstdint>

#include "run/run_context.h"

namespace sfx {

inline constexpr uint16_t kDosReserveParagraphs = 375;  // left free for DOS beyond the buffers
inline constexpr uint16_t kMinBufferParagraphs = 64;     // 1024 bytes

// "Insufficient Memory", exit status raised to 2.
void ReportNoMemory(RunContext& run);

// False once the failure has been reported.
bool AllocateWorkArea(RunContext& run);

// A block of a multiple of 32 paragraphs from the largest free block divided by divisor, less the
// reserve, and no larger than the DOS layer's cap for that share (BufferCapParagraphs). Size in
// bytes, or 0 once the failure has been reported.
uint16_t AllocateBuffer(RunContext& run, uint16_t divisor, uint8_t*& buffer);

}  // namespace sfx
